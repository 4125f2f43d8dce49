/*
 * Installs process-wide box and beep handlers that feed one TBoxScript, and removes them when it
 * is destroyed.
 */
#include "UiTestSupport.h"

#include <utility>

namespace test {

TBoxScript::TBoxScript(std::vector<bool> answers) : FAnswers(std::move(answers))
{
    hv::ui::SetBoxHandler([this](QWidget*, hv::ui::TBoxKind kind, const QString& caption, const QString& text) {
        FBoxes.push_back({kind, caption, text});
        // The box is already recorded, so the first one asks for answer 0.
        const size_t asked = FBoxes.size() - 1;
        return asked < FAnswers.size() ? FAnswers[asked] : true;
    });
    hv::ui::SetBeepHandler([this] { ++FBeeps; });
}

TBoxScript::~TBoxScript()
{
    hv::ui::SetBoxHandler(nullptr);
    hv::ui::SetBeepHandler(nullptr);
}

}  // namespace test
