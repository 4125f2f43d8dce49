#pragma once

#include <vector>

#include <QString>

#include "ui/MessageBoxes.h"

namespace test {

// Answers the windows' message boxes and counts their beeps for the length of one test: each box
// takes the next answer (Yes when none is left) and is recorded with its caption and text.
class TBoxScript {
public:
    struct TBox {
        hv::ui::TBoxKind Kind;
        QString Caption;
        QString Text;
    };

    explicit TBoxScript(std::vector<bool> answers = {});
    ~TBoxScript();
    TBoxScript(const TBoxScript&) = delete;
    TBoxScript& operator=(const TBoxScript&) = delete;

    const std::vector<TBox>& Boxes() const { return FBoxes; }
    int Beeps() const { return FBeeps; }

private:
    std::vector<bool> FAnswers;
    std::vector<TBox> FBoxes;
    int FBeeps = 0;
};

}  // namespace test
