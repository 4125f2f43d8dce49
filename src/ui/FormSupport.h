#pragma once

#include <string>

#include <QDialog>
#include <QString>
#include <QStringList>

class QBoxLayout;
class QButtonGroup;
class QGroupBox;
class QPushButton;
class QWidget;

// The shape the small windows share: a fixed border around their contents, centred on the screen.
namespace hv::ui {

// The window takes the size of its laid-out contents, with a 5-pixel margin, and cannot be resized.
void FitToContents(QDialog* dialog);
// Centred on the screen it is on (the primary one before it is shown).
void CenterOnScreen(QWidget* window);

inline QString ToQString(const std::string& utf8) { return QString::fromStdString(utf8); }

// A dialog that centres itself on the screen when it is first shown, wherever it was made.
class TCenteredDialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool Placed = false;
};

// A titled group of radio buttons, one per item, the first chosen; the buttons' ids are the items'
// indexes.
QGroupBox* MakeRadioGroup(const QString& title, const QStringList& items, QButtonGroup*& buttons, QWidget* parent);

// The row of an options window's Apply gate, right-aligned: Ок (the default button), Отмена and
// Применить, made in the given window.
QBoxLayout* MakeApplyButtons(QWidget* parent, QPushButton*& ok, QPushButton*& cancel, QPushButton*& apply);

}  // namespace hv::ui
