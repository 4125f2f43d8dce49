/*
 * Shows three linked panes: choosing a signal refills the routes, and choosing a route fills the
 * information text. Both steps run from currentRowChanged and read the current rows back from the
 * lists, so no selection is stored apart from the widgets. Names and routes are looked up in the
 * pult again at each choice, which is why the pult must outlive the window.
 */
#include "RouteTableUnit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ReferenceLook.h"
#include "model/PultUnit.h"
#include "simulation/ReferenceLists.h"

// A QPointer turns null by itself when the window is freed on closing, so no destructor has to
// reset it.
QPointer<TRouteTableForm> RouteTableForm;

TRouteTableForm::TRouteTableForm(TPult& pult, QWidget* parent) : QDialog(parent), FPult(pult)
{
    setObjectName(QStringLiteral("RouteTableForm"));
    setWindowTitle(QStringLiteral("Таблица маршрутов"));
    setAttribute(Qt::WA_DeleteOnClose);

    SignalListBox = new QListWidget(this);
    hv::ui::SetReferenceListLook(SignalListBox);
    RouteListBox = new QListWidget(this);
    hv::ui::SetReferenceListLook(RouteListBox);
    InfoMemo = new QPlainTextEdit(this);
    hv::ui::SetReferenceMemoLook(InfoMemo);
    InfoMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    StaticText1 = new QLabel(
        QStringLiteral("Прописными буквами поездные кнопки, строчными - маневровые и вариантные кнопки."), this);
    StaticText1->setAlignment(Qt::AlignCenter);
    CloseButton = new QPushButton(QStringLiteral("Закрыть"), this);
    CloseButton->setDefault(true);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Сигнал"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Маршруты"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Информация"), this), 0, 2);
    grid->addWidget(SignalListBox, 1, 0);
    grid->addWidget(RouteListBox, 1, 1);
    grid->addWidget(InfoMemo, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CloseButton);
    auto* all = new QVBoxLayout(this);
    all->addLayout(grid, 1);
    all->addWidget(StaticText1);
    all->addLayout(buttons);
    resize(720, 420);

    connect(SignalListBox, &QListWidget::currentRowChanged, this, [this] { SignalListBoxClick(); });
    connect(RouteListBox, &QListWidget::currentRowChanged, this, [this] { RouteListBoxClick(); });
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);

    FillSignalList();
}

void TRouteTableForm::FillSignalList()
{
    // Clearing the list can change its current row; with its signals blocked this does not run
    // SignalListBoxClick in the middle of the refill.
    const QSignalBlocker quiet(SignalListBox);
    SignalListBox->clear();
    for (const std::string& name : hv::RouteTableSignalNames(FPult))
        SignalListBox->addItem(QString::fromStdString(name));
}

std::string TRouteTableForm::SelectedSignalName() const
{
    const QListWidgetItem* row = SignalListBox->currentItem();
    return row ? row->text().toStdString() : std::string();
}

void TRouteTableForm::SignalListBoxClick()
{
    // The old routes are replaced without running RouteListBoxClick for the row changes this
    // causes.
    const QSignalBlocker quiet(RouteListBox);
    RouteListBox->clear();
    for (const std::string& name : hv::RouteTableRouteNames(FPult, SelectedSignalName()))
        RouteListBox->addItem(QString::fromStdString(name));
}

const TRoute* TRouteTableForm::GetSelectedRoute() const
{
    if (!SignalListBox->currentItem())
        return nullptr;
    // The row counts within the routes of this one signal, so it has a meaning only together with
    // the name. It is -1 while no route is current.
    return hv::RouteTableRoute(FPult, SelectedSignalName(), RouteListBox->currentRow());
}

void TRouteTableForm::RouteListBoxClick()
{
    TStringList lines;
    // With no route the lines stay empty and the memo is set from an empty list.
    if (const TRoute* route = GetSelectedRoute())
        route->FillInfo(lines, false);
    InfoMemo->setPlainText(hv::ui::JoinInfoLines(lines));
}
