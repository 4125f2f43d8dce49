#include "SealListUnit.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "ReferenceLook.h"
#include "board/VisInform.h"
#include "model/GameContext.h"
#include "simulation/ReferenceLists.h"

QPointer<TSealListForm> SealListForm;

namespace {

// A row: its running number, then the hint's lines and the seal text at the fixed tab stops.
// Its width is the width drawn, so a row that runs past the last stop (a hint of more lines
// than the stops foresee) can be scrolled to instead of being cut at the list's edge.
class TSealRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {LayOut(nullptr, option.font, QRect(0, 0, 0, 0), index) + 1, hv::ui::ReferenceRowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool chosen = option.state & QStyle::State_Selected;
        const QPalette& colours = option.palette;
        painter->save();
        painter->fillRect(option.rect, chosen ? colours.highlight() : colours.base());
        painter->setPen(chosen ? colours.highlightedText().color() : colours.text().color());
        painter->setFont(option.font);
        LayOut(painter, option.font, option.rect, index);
        painter->restore();
    }

private:
    // Draws the row's parts at their stops when a painter is given; the right edge of the text.
    static int LayOut(QPainter* painter, const QFont& font, const QRect& rect, const QModelIndex& index)
    {
        const QFontMetrics metrics(font);
        const std::string text = hv::SealRowText(index.row(), index.data().toString().toStdString());
        const int left = rect.left();
        int x = left;
        size_t from = 0;
        while (true) {
            const size_t tab = text.find('\t', from);
            const QString part = QString::fromStdString(text.substr(from, tab == std::string::npos ? tab : tab - from));
            if (painter)
                painter->drawText(QRect(x, rect.top(), metrics.horizontalAdvance(part) + 1, rect.height()),
                                  Qt::AlignLeft | Qt::AlignTop, part);
            x += metrics.horizontalAdvance(part);
            if (tab == std::string::npos)
                return x - left;
            x = left + hv::NextSealTabStop(x - left);
            from = tab + 1;
        }
    }
};

TVisInform* NewTotal(QWidget* parent)
{
    auto* field = new TVisInform(parent);
    field->SetDataType(TVisInformDataType::dtNumber);
    field->SetColCnt(3);
    field->SetRowCnt(1);
    return field;
}

}  // namespace

TSealListForm::TSealListForm(TGameContext& game, const TPult& pult, QWidget* parent) : QDialog(parent), FPult(pult)
{
    setObjectName(QStringLiteral("SealListForm"));
    setWindowTitle(QStringLiteral("Ведомость пломб на устройствах СЦБ"));
    setAttribute(Qt::WA_DeleteOnClose);

    SealListBox = new QListWidget(this);
    hv::ui::SetReferenceListLook(SealListBox);
    SealListBox->setItemDelegate(new TSealRowDelegate(SealListBox));
    SealListBox->setUniformItemSizes(false);   // the rows differ in width
    SealListBox->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    SealTotalVisInform = NewTotal(this);
    SealCountVisInform = NewTotal(this);
    CloseButton = new QPushButton(QStringLiteral("Закрыть"), this);
    // Both the default and the cancel button: Enter and Escape close.
    CloseButton->setDefault(true);

    auto* summary = new QGroupBox(QStringLiteral("Сводка"), this);
    auto* fields = new QHBoxLayout(summary);
    fields->addWidget(new QLabel(QStringLiteral("Всего пломб по описи"), summary));
    fields->addWidget(SealTotalVisInform);
    fields->addSpacing(24);
    fields->addWidget(new QLabel(QStringLiteral("Фактически пломб на пульте"), summary));
    fields->addWidget(SealCountVisInform);
    fields->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(summary, 1);
    bottom->addWidget(CloseButton, 0, Qt::AlignBottom);
    auto* all = new QVBoxLayout(this);
    all->addWidget(SealListBox, 1);
    all->addLayout(bottom);
    resize(980, 460);

    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);

    RefreshList();
    game.SetSealRegisterListener(this);
}

TSealListForm::~TSealListForm()
{
    // The game may be gone before its windows; whichever game is open now, it must not keep
    // telling a window that no longer exists.
    TGameContext& game = Game();
    if (&game.SealRegister() == this)
        game.SetSealRegisterListener(nullptr);
}

void TSealListForm::RefreshList()
{
    const hv::TSealRegister seals = hv::ReadSealRegister(FPult);
    const int top = SealListBox->verticalScrollBar()->value();
    SealListBox->clear();
    for (const std::string& row : seals.Rows)
        SealListBox->addItem(QString::fromStdString(row));
    // The scroll range follows the new rows only once they are laid out.
    SealListBox->doItemsLayout();
    SealListBox->verticalScrollBar()->setValue(top);
    SealTotalVisInform->SetNumber(seals.Total);
    SealCountVisInform->SetNumber(seals.Sealed);
}
