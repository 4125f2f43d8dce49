#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/Logic.h"

class TAbonent;
class TGame;

// The selector's texts and button states, without the window.

// One subscriber button as the selector makes it.
struct TAbonentButton {
    std::string Caption;
    std::string Hint;        // the answering worker's post; empty for a button without action
    bool HasAction = false;  // a worker answers it
    bool Enabled = true;     // a button with action is enabled only when it takes an order
    int Left = 0;            // ten buttons a row, 88 pixels apart, rows 40 pixels apart
    int Top = 0;
};

// Subscriber `index` of the game's telephone; a slot without subscriber is a blank button.
TAbonentButton AbonentButton(const TGame& game, int index);

// "Вызываем: " and the signature of the worker who answers the subscriber.
std::string CallingText(const TGame& game, const TAbonent& abonent);

// The order list of a subscriber: the entry text of each of its task kinds, in order.
TStringList AbonentOrders(const TAbonent& abonent);

// The chat as an exported text file: one line per chat line, CR LF between lines, code page 1251.
std::string ChatExportBytes(const std::string& chat);
