/*
 * Lists the panel's devices of one kind and shows the picked one as text and, for signals and
 * switches, as a picture. Choosing a kind refills the list; choosing a row looks the object up by
 * name, remembers it in FSelectedSignal or FSelectedSwitch and draws it in two layers, first the
 * fixed base and then the changing lamps or points. Both layers go through Paint into FPicture,
 * which is then copied to the label. RefreshObject repeats the text and the second layer, relying
 * on the base still being in FPicture.
 */
#include "AutomaticPropertiesUnit.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ReferenceLook.h"
#include "board/BoardResources.h"
#include "model/PultUnit.h"
#include "simulation/ReferenceLists.h"

// A QPointer becomes null by itself when the form is deleted on closing, so callers can test it
// before use.
QPointer<TAutomaticPropertiesForm> AutomaticPropertiesForm;

namespace {

QFont IndicatorFont()
{
    QFont font(QString::fromLatin1(hv::LcdFontFamily));
    font.setPointSize(19);
    font.setBold(true);
    return font;
}

// QColor::fromRgb ignores the alpha bits, so the picture's colours are opaque.
QColor PictureColor(uint32_t color) { return QColor::fromRgb(hv::ColorToArgb(color)); }

}  // namespace

TAutomaticPropertiesForm::TAutomaticPropertiesForm(TPult& pult, QWidget* parent)
    : QDialog(parent), FPult(pult), FPicture(hv::SignalPictureWidth, hv::SignalPictureHeight, QImage::Format_RGB32)
{
    setObjectName(QStringLiteral("AutomaticPropertiesForm"));
    setWindowTitle(QStringLiteral("Устройства СЦБ"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The picture's letters are written in the window's own font, as small as the plates.
    QFont own = font();
    own.setPixelSize(11);
    setFont(own);

    ObjectTypesRadioGroup = new QGroupBox(QStringLiteral("Устройства"), this);
    ObjectTypes = new QButtonGroup(this);
    auto* kinds = new QVBoxLayout(ObjectTypesRadioGroup);
    const char* const captions[] = {"Светофоры", "Стрелки", "Секции маршрутов"};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QRadioButton(QString::fromUtf8(captions[i]), ObjectTypesRadioGroup);
        // The button id is used directly as the object kind, so the captions must stay in the
        // order of dkSignals, dkSwitches and dkSections.
        ObjectTypes->addButton(button, i);
        kinds->addWidget(button);
    }
    // FillObjectList at the end of the constructor needs a checked button, as checkedId() is -1
    // without one.
    ObjectTypes->button(hv::dkSignals)->setChecked(true);

    ObjectsListBox = new QListWidget(this);
    hv::ui::SetReferenceListLook(ObjectsListBox);
    InfoMemo = new QPlainTextEdit(this);
    hv::ui::SetReferenceMemoLook(InfoMemo);
    ObjectImage = new QLabel(this);
    ObjectImage->setFixedSize(hv::SignalPictureWidth, hv::SignalPictureHeight);
    ObjectImage->hide();
    Label2 = new QLabel(QStringLiteral("Вид"), this);
    CloseButton = new QPushButton(QStringLiteral("Закрыть"), this);
    CloseButton->setDefault(true);

    auto* left = new QVBoxLayout;
    left->addWidget(ObjectTypesRadioGroup);
    left->addWidget(ObjectsListBox, 1);
    auto* middle = new QVBoxLayout;
    middle->addWidget(new QLabel(QStringLiteral("Информация"), this));
    middle->addWidget(InfoMemo, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(Label2);
    right->addWidget(ObjectImage);
    right->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 2);
    columns->addLayout(middle, 3);
    columns->addLayout(right, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CloseButton);
    auto* all = new QVBoxLayout(this);
    all->addLayout(columns, 1);
    all->addLayout(buttons);
    resize(640, 400);

    for (int i = 0; i < hv::SignalSpriteCount; ++i)
        FSignalSprites[static_cast<size_t>(i)] = hv::LoadTransparentBitmap(QStringLiteral("SIGNALSPRITE%1").arg(i));

    connect(ObjectTypes, &QButtonGroup::idClicked, this, [this] { ObjectTypesRadioGroupClick(); });
    // Follows the current row rather than clicks, so moving through the list with the keyboard
    // updates the view too.
    connect(ObjectsListBox, &QListWidget::currentRowChanged, this, [this] { ObjectsListBoxClick(); });
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);

    FillObjectList();
}

TAutomaticPropertiesForm::~TAutomaticPropertiesForm() = default;

int TAutomaticPropertiesForm::ObjectKind() const { return ObjectTypes->checkedId(); }

void TAutomaticPropertiesForm::FillObjectList()
{
    // Blocks the list's signals until the method returns; otherwise clearing and refilling it
    // could call ObjectsListBoxClick in the middle of the change.
    const QSignalBlocker quiet(ObjectsListBox);
    ObjectsListBox->clear();
    for (const std::string& name : hv::DevicesObjectNames(Panel(), ObjectKind()))
        ObjectsListBox->addItem(QString::fromStdString(name));
    ObjectImage->hide();
    Label2->setVisible(ObjectKind() != hv::dkSections);
}

void TAutomaticPropertiesForm::ObjectTypesRadioGroupClick()
{
    InfoMemo->clear();
    FillObjectList();
    // ShowSelectedObject sets just the pointer of the current kind. Without this reset, a signal
    // picked earlier would still be drawn after a switch had been chosen.
    FSelectedSignal = nullptr;
    FSelectedSwitch = nullptr;
}

void TAutomaticPropertiesForm::ObjectsListBoxClick()
{
    ShowSelectedObject();
    if (FSelectedSignal) {
        // The body comes first because it wipes the whole picture; lamps drawn before it would be
        // lost.
        DrawSignalBody();
        DrawSignalLamps();
    }
    if (FSelectedSwitch) {
        DrawSwitchBase();
        DrawSwitchPosition();
    }
}

void TAutomaticPropertiesForm::ShowSelectedObject()
{
    const QListWidgetItem* row = ObjectsListBox->currentItem();
    // With no current row the text, the picture and the remembered selection stay as they are.
    if (!row)
        return;
    const std::string name = row->text().toStdString();
    const TECObject* object = nullptr;
    switch (ObjectKind()) {
    case hv::dkSignals:
        // The lookup result is kept for the drawing methods as well. If it is null, the
        // information lines stay empty and the drawing is skipped.
        object = FSelectedSignal = Panel().FindSignal(name);
        break;
    case hv::dkSwitches:
        object = FSelectedSwitch = Panel().FindSwitch(name);
        break;
    default:
        object = Panel().FindSection(name);
        break;
    }
    TStringList lines;
    if (object)
        object->FillInfo(lines, true);
    InfoMemo->setPlainText(hv::ui::JoinInfoLines(lines));
    ObjectImage->setVisible(ObjectKind() != hv::dkSections);
}

// Draws the items in their given order, later ones over earlier ones, on top of what FPicture
// already holds. It never clears the picture; the base methods do that.
void TAutomaticPropertiesForm::Paint(const hv::TPictureItems& items)
{
    for (const hv::TPictureItem& item : items) {
        switch (item.Kind) {
        case hv::TPictureItemKind::Sprite:
            // A sprite number outside the loaded set is skipped, which keeps the array index in
            // range.
            if (item.Sprite >= 0 && item.Sprite < hv::SignalSpriteCount)
                FSignalSprites[static_cast<size_t>(item.Sprite)].Draw(FPicture, item.X, item.Y);
            break;
        case hv::TPictureItemKind::Box: {
            // The painter lives only within this block, so it has let go of FPicture before the
            // next item is drawn or the image is copied.
            QPainter p(&FPicture);
            // Right and Bottom lie just outside the box: X = 10 and Right = 30 give a width of 20.
            const QRect area(item.X, item.Y, item.Right - item.X, item.Bottom - item.Y);
            p.fillRect(area, PictureColor(item.Fill));
            if (item.Outlined) {
                p.setPen(Qt::black);
                // drawRect with a one-pixel pen covers one pixel more than the rectangle's width
                // and height, so the outline is shrunk to stay inside the filled area.
                p.drawRect(area.adjusted(0, 0, -1, -1));
            }
            break;
        }
        case hv::TPictureItemKind::Letter: {
            QPainter p(&FPicture);
            const bool indicator = item.Font == hv::TLetterFont::Indicator;
            p.setFont(indicator ? IndicatorFont() : font());
            const QString text = QString::fromStdString(item.Text);
            const QFontMetrics metrics = p.fontMetrics();
            const int width = metrics.horizontalAdvance(text);
            // X is the centre of the text and Y its top: with X = 50 and a width of 15 the cell
            // starts at 43.
            const QRect cell(item.X - width / 2, item.Y, width, metrics.height());
            // Filling the cell first keeps a letter that is drawn again from blending with the
            // smoothed edges of the earlier one.
            p.fillRect(cell, PictureColor(item.Fill));
            p.setPen(indicator ? PictureColor(hv::IndicatorLetterColor) : QColor(Qt::black));
            p.drawText(cell, Qt::AlignLeft | Qt::AlignTop, text);
            break;
        }
        }
    }
    // The pixmap is a copy, so the label shows new drawing only after this call.
    ObjectImage->setPixmap(QPixmap::fromImage(FPicture));
}

void TAutomaticPropertiesForm::DrawSignalBody()
{
    FPicture.fill(palette().color(QPalette::Button));
    if (FSelectedSignal)
        Paint(hv::SignalBodyItems(FSelectedSignal->Matrix, FSelectedSignal->Name));
}

void TAutomaticPropertiesForm::DrawSignalLamps()
{
    if (FSelectedSignal)
        Paint(hv::SignalLampItems(FSelectedSignal->Matrix, hv::SignalLampState(*FSelectedSignal, Panel())));
}

void TAutomaticPropertiesForm::DrawSwitchBase()
{
    FPicture.fill(palette().color(QPalette::Button));
    Paint(hv::SwitchBaseItems());
}

void TAutomaticPropertiesForm::DrawSwitchPosition()
{
    if (FSelectedSwitch)
        Paint(hv::SwitchPositionItems(FSelectedSwitch->PointsPosition()));
}

void TAutomaticPropertiesForm::RefreshObject()
{
    // Runs first so that the remembered object is looked up afresh before its lamps or points are
    // drawn.
    ShowSelectedObject();
    if (FSelectedSignal)
        DrawSignalLamps();
    if (FSelectedSwitch)
        DrawSwitchPosition();
    Panel().ExcludeFlags(pfBlinkChanged);
}
