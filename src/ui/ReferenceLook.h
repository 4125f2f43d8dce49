#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QFont>
#include <QString>

class QListWidget;
class QPlainTextEdit;

// The look the reference windows share: black lists of light green rows 18 pixels high and
// black information texts in white, all in Arial Black of 13 pixels.
namespace hv::ui {

constexpr uint32_t ReferenceListTextColor = 0x7FFF9F;   // platform colour value
constexpr int ReferenceRowHeight = 18;

QFont ReferenceFont();
void SetReferenceListLook(QListWidget* list);
void SetReferenceMemoLook(QPlainTextEdit* memo);
// The lines of a model object's information, one paragraph each.
QString JoinInfoLines(const std::vector<std::string>& lines);

}  // namespace hv::ui
