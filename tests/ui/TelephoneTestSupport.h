#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEvent>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>

#include "../simulation/DemoGameFixture.h"
#include "UiTestSupport.h"
#include "simulation/GameUnit.h"
#include "ui/TelephoneUnit.h"

namespace test {

// The sounds asked for, in order.
class TRecordingSound : public ISoundSink {
public:
    void Play(int index) override { Played.push_back(index); }
    void Stop(int) override {}
    void StopAll() override {}
    std::vector<int> Played;
};

// The demo station opened as the main window opens it: a main window stand-in owning the selector
// and the dialogs, the clock moved by hand, the simulation running unless a test pauses it.
class DemoSelector : public gametest::DemoGame {
protected:
    void SetUp() override
    {
        gametest::DemoGame::SetUp();
        G().SetSoundManager(&Sound);
        Owner = std::make_unique<QWidget>();
    }
    void TearDown() override
    {
        Owner.reset();   // frees the selector and the dialogs, as closing the simulation does
        G().SetSoundManager(nullptr);
        gametest::DemoGame::TearDown();
    }

    // Made on first use, so a test can change the game before.
    TTelephoneForm& Form()
    {
        if (!Selector)
            Selector = new TTelephoneForm(G(), Owner.get(), [this]() { return Running; });
        return *Selector;
    }

    void Choose(int abonent) { Form().AbonentButton(abonent)->click(); }
    // A double click on entry `row` of the order list; the order dialog open afterwards, if any.
    template <class T>
    T* Open(int row)
    {
        Form().ActionListBox->setCurrentRow(row);
        Form().ActionListBoxDblClick();
        return Owner->findChild<T*>(QString(), Qt::FindDirectChildrenOnly);
    }
    template <class T>
    int OpenCount() const
    {
        return static_cast<int>(Owner->findChildren<T*>(QString(), Qt::FindDirectChildrenOnly).size());
    }
    // Windows that closed and freed themselves go now.
    static void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::string Chat()
    {
        std::string text;
        Form().GetChatText(text);
        return text;
    }

    TBoxScript Boxes;
    TRecordingSound Sound;
    bool Running = true;
    std::unique_ptr<QWidget> Owner;
    TTelephoneForm* Selector = nullptr;
};

}  // namespace test
