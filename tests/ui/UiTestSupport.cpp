#include <QApplication>
#include <gtest/gtest.h>

#include "UiTestSupport.h"

namespace {

// Every window test needs a Qt application; it is made once, before the first test, offscreen.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "ui_tests";
        static char* argv[] = {name, nullptr};
        App = new QApplication(argc, argv);
    }
    void TearDown() override
    {
        delete App;
        App = nullptr;
    }

private:
    QApplication* App = nullptr;
};

const auto* const Registered = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

namespace test {

TBoxScript::TBoxScript(std::vector<bool> answers) : FAnswers(std::move(answers))
{
    hv::ui::SetBoxHandler([this](QWidget*, hv::ui::TBoxKind kind, const QString& caption, const QString& text) {
        FBoxes.push_back({kind, caption, text});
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
