/*
 * Checks the about window with and without a loaded scenario, and its mail link. The form is given
 * no game: it picks up whichever one exists when it is built, so each test must prepare the game
 * first.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QUrl>

#include <vector>

#include "../simulation/GameTestSupport.h"
#include "board/VisInform.h"
#include "simulation/AboutInfo.h"
#include "ui/AboutUnit.h"

using namespace gametest;

namespace {

TEST(AboutForm, WithoutASimulationNoScenarioLines)
{
    TAboutForm form;
    EXPECT_EQ(form.NameLabel->text(), "Holvastrin. Симулятор участковой станции. Сборка 1.0.0.0164");
    EXPECT_TRUE(form.StationInfoMemo->isHidden());
    std::string address = hv::DefaultContactAddress;
    // The field has a fixed width of 20 characters, so the expected address is padded with spaces,
    // or cut, to that length.
    address.resize(20, ' ');
    EXPECT_EQ(form.MailVisInform->GetText(), address);
}

TEST(AboutForm, ShowsTheOpenScenario)
{
    const auto game = LoadGameText(BaseGameXml());
    game->Name = "Заречье";
    game->Version = "1.2";
    TAboutForm form;
    EXPECT_FALSE(form.StationInfoMemo->isHidden());
    EXPECT_EQ(form.StationInfoMemo->toPlainText(), "Станция Заречье\nВерсия 1.2");
}

TEST(AboutForm, OnlyAPlainLeftPressOpensTheMailLink)
{
    TAboutForm form;
    std::vector<QUrl> opened;
    // Replaces the opening of the link with a recorder, so that the test sees each address and no
    // mail program starts.
    form.OpenLink = [&](const QUrl& url) { opened.push_back(url); };
    QTest::mouseClick(form.MailVisInform, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseClick(form.MailVisInform, Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 5));
    EXPECT_TRUE(opened.empty());
    QTest::mouseClick(form.MailVisInform, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].isValid());
    EXPECT_EQ(opened[0].scheme(), "mailto");
    EXPECT_EQ(opened[0].path(), hv::DefaultContactAddress);
    EXPECT_EQ(opened[0].query(QUrl::FullyDecoded), "subject=Holvastrin. Сборка 1.0.0.0164");
}

}  // namespace
