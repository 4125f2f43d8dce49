/*
 * Shows the modal boxes and sounds the beep, unless an installed handler takes over. Both handlers
 * are function-local statics that the setters replace and ShowBox and Beep consult on each call,
 * so a change applies from the next box or beep.
 */
#include "ui/MessageBoxes.h"

#include <utility>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace hv::ui {

namespace {

TBoxHandler& BoxHandler()
{
    static TBoxHandler handler;
    return handler;
}

std::function<void()>& BeepHandler()
{
    static std::function<void()> handler;
    return handler;
}

QMessageBox::Icon IconOf(TBoxKind kind)
{
    switch (kind) {
    case TBoxKind::Information: return QMessageBox::Information;
    case TBoxKind::Warning: return QMessageBox::Warning;
    case TBoxKind::Error: return QMessageBox::Critical;
    case TBoxKind::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

bool ShowBox(QWidget* parent, TBoxKind kind, const QString& text, const QString& caption)
{
    // The handler takes the caption before the text, the reverse of ShowBox's order; both are
    // QString, so a swap would compile unnoticed.
    if (BoxHandler())
        return BoxHandler()(parent, kind, caption, text);
    const auto buttons = kind == TBoxKind::Question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok;
    QMessageBox box(IconOf(kind), caption, text, buttons, parent);
    // The program speaks Russian whatever translations the platform has.
    if (kind == TBoxKind::Question) {
        // button() returns null for a button the box lacks, so each branch must match the set
        // chosen above.
        box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
        box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
        box.setDefaultButton(QMessageBox::No);
    } else {
        box.button(QMessageBox::Ok)->setText(QStringLiteral("ОК"));
    }
    const int answer = box.exec();
    // A question ended by anything but Yes is false; other kinds are true however they were
    // closed.
    return kind != TBoxKind::Question || answer == QMessageBox::Yes;
}

void Beep()
{
    if (BeepHandler())
        BeepHandler()();
    else
        QApplication::beep();
}

void SetBoxHandler(TBoxHandler handler) { BoxHandler() = std::move(handler); }

void SetBeepHandler(std::function<void()> handler) { BeepHandler() = std::move(handler); }

}  // namespace hv::ui
