/*
 * Gives the small windows their common look: fixed size, centred position, and ready-made groups
 * of radio and options buttons. A dialog fills its layout first and calls FitToContents last.
 */
#include "FormSupport.h"

#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace hv::ui {

// The dialog must already have its layout. Call this before showing it, because changing a window
// flag hides a visible window.
void FitToContents(QDialog* dialog)
{
    QLayout* layout = dialog->layout();
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    dialog->setSizeGripEnabled(false);
    dialog->setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    dialog->adjustSize();
}

void CenterOnScreen(QWidget* window)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = window->frameGeometry().size();
    // On an area of 1920 x 1040 at 0,0 a window of 500 x 300 goes to 710,370.
    window->move(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
}

void TCenteredDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Later shows skip this, so a window that was moved and hidden comes back where the user left
    // it.
    if (!Placed) {
        Placed = true;
        CenterOnScreen(this);
    }
}

QGroupBox* MakeRadioGroup(const QString& title, const QStringList& items, QButtonGroup*& buttons, QWidget* parent)
{
    auto* group = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(group);
    buttons = new QButtonGroup(group);
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items[i], group);
        radio->setChecked(i == 0);
        buttons->addButton(radio, i);
        layout->addWidget(radio);
    }
    return group;
}

QBoxLayout* MakeApplyButtons(QWidget* parent, QPushButton*& ok, QPushButton*& cancel, QPushButton*& apply)
{
    ok = new QPushButton(QStringLiteral("Ок"), parent);
    cancel = new QPushButton(QStringLiteral("Отмена"), parent);
    apply = new QPushButton(QStringLiteral("Применить"), parent);
    ok->setDefault(true);
    cancel->setAutoDefault(false);
    // Without this a focused button would take Enter from Ок.
    apply->setAutoDefault(false);
    // The row has no parent yet; the caller must add it to a layout.
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    row->addWidget(apply);
    return row;
}

}  // namespace hv::ui
