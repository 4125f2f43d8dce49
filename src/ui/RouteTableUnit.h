#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TPult;
class TRoute;

// "Таблица маршрутов": the station's signals that have routes, the routes of the chosen one and
// the chosen route's lines. A snapshot taken at each choice; nothing follows the simulation. It
// frees itself when closed.
class TRouteTableForm : public QDialog {
    Q_OBJECT
public:
    explicit TRouteTableForm(TPult& pult, QWidget* parent = nullptr);

    void FillSignalList();
    // nullptr while no route is chosen.
    const TRoute* GetSelectedRoute() const;

    QListWidget* SignalListBox = nullptr;
    QListWidget* RouteListBox = nullptr;
    QPlainTextEdit* InfoMemo = nullptr;
    QLabel* StaticText1 = nullptr;
    QPushButton* CloseButton = nullptr;

private:
    void SignalListBoxClick();
    void RouteListBoxClick();
    std::string SelectedSignalName() const;

    TPult& FPult;
};

// The single instance while it exists.
extern QPointer<TRouteTableForm> RouteTableForm;
