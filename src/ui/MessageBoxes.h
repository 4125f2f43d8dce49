#pragma once

#include <functional>

#include <QString>

class QWidget;

// Every message box and beep of the windows goes through here, so the window tests answer the
// boxes and count the beeps instead of clicking them.
namespace hv::ui {

inline const QString ProductName = QStringLiteral("Holvastrin");

enum class TBoxKind { Information, Warning, Error, Question };

// A box's answer: for a question true means Yes; other boxes answer true.
using TBoxHandler =
    std::function<bool(QWidget* parent, TBoxKind kind, const QString& caption, const QString& text)>;

// Shows a box captioned with the product name unless told otherwise; modal on the parent.
bool ShowBox(QWidget* parent, TBoxKind kind, const QString& text, const QString& caption = ProductName);
inline void ShowWarning(QWidget* parent, const QString& text) { ShowBox(parent, TBoxKind::Warning, text); }
inline void ShowError(QWidget* parent, const QString& text) { ShowBox(parent, TBoxKind::Error, text); }

// The system beep that answers a refused user action.
void Beep();

// An empty handler restores the real boxes / the real beep. Tests install theirs for the
// length of a test (see TBoxScript in the window tests).
void SetBoxHandler(TBoxHandler handler);
void SetBeepHandler(std::function<void()> handler);

}  // namespace hv::ui
