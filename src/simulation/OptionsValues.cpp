/*
 * Describes the option check boxes as data and limits the panel colour. Each box row ties a
 * control name and its caption to a pointer to a bool member, so one loop can show or store a
 * whole tab without naming the options. The common options belong to the game context and the
 * others to the panel, so the two tables need different objects to be applied to.
 */
#include "OptionsValues.h"

#include <algorithm>

namespace hv {

// The size is fixed by hand. An extra row will not compile, but a missing one leaves a last entry
// with null pointers, so change the number together with the rows.
const std::array<TGameOptionBox, 16> CommonTabBoxes = {{
    {"ShowPultGridCheckBox", "Показывать сетку", &TGameContext::ShowPultGrid},
    {"ColoredBoardCheckBox", "Фон пульта", &TGameContext::ColoredBoard},
    {"RandomCellColorsCheckBox", "Разноцветные субблоки", &TGameContext::RandomCellColors},
    {"ShowJointsCheckBox", "Рисовать изостыки", &TGameContext::ShowJoints},
    {"ShowPultLabelsCheckBox", "Рисовать текстовые подписи на пульте", &TGameContext::ShowPultLabels},
    {"ActiveOnlyCheckBox", "Пауза, когда приложение неактивно", &TGameContext::ActiveOnly},
    {"AutoPauseCheckBox", "Пауза, когда нет действий на пульте", &TGameContext::AutoPause},
    {"HourBeepsCheckBox", "Сигналы точного времени", &TGameContext::HourBeeps},
    {"AutoSaveOnExitCheckBox", "Автосохранение при выходе", &TGameContext::AutoSaveOnExit},
    {"NotebookAutoOpenCheckBox", "Открывать блокнот при открытии файла", &TGameContext::NotebookAutoOpen},
    {"PNGScreenshotCheckBox", "Скриншот в формате PNG (иначе BMP)", &TGameContext::PNGScreenshot},
    {"TelephoneAutoCloseCheckBox", "Закрывать селектор при выборе диалога", &TGameContext::TelephoneAutoClose},
    {"TelephoneAutoScrollCheckBox", "Автом. прокрутка сообщений в селекторе", &TGameContext::TelephoneAutoScroll},
    {"ClicableSignalsCheckBox", "Разрешить клик по светофорам на пульте", &TGameContext::ClicableSignals},
    {"SoundClickCheckBox", "Звук нажатия кнопок на пульте", &TGameContext::SoundClick},
    {"ShowClockCheckBox", "Показывать часы на пульте", &TGameContext::ShowClock},
}};

// Holds the same sixteen members as CommonTabBoxes in another sequence, so an option added to one
// table has to be added to the other.
const std::array<bool TGameContext::*, 16> GameOptionApplyOrder = {
    &TGameContext::ShowPultGrid,   &TGameContext::RandomCellColors,    &TGameContext::ActiveOnly,
    &TGameContext::AutoPause,      &TGameContext::ColoredBoard,        &TGameContext::ShowJoints,
    &TGameContext::ShowPultLabels, &TGameContext::HourBeeps,           &TGameContext::AutoSaveOnExit,
    &TGameContext::NotebookAutoOpen, &TGameContext::PNGScreenshot,     &TGameContext::TelephoneAutoClose,
    &TGameContext::TelephoneAutoScroll, &TGameContext::ClicableSignals, &TGameContext::SoundClick,
    &TGameContext::ShowClock,
};

// These members are reached through a TPult, not the context. Where a caption names an alternative
// in brackets, that is what the cleared box stands for.
const std::array<TPultOptionBox, 14> ECTabBoxes = {{
    {"Pause6secCheckBox", "Выдержка 6 секунд при размыкании (иначе 0.4с)", &TPult::Pause6sec},
    {"SectionHighLightingCheckBox", "Подсветка свободного пути", &TPult::SectionHighLighting},
    {"LongTrainRoutesCheckBox", "Разрешить составные поездные маршруты", &TPult::LongTrainRoutes},
    {"LongShuntingRoutesCheckBox", "Разрешить составные маневровые маршруты", &TPult::LongShuntingRoutes},
    {"RoutePreSettingCheckBox", "Разрешить задание маршрута в накопление", &TPult::RoutePreSetting},
    {"FlashingRouteSettingCheckBox", "Мигание начала маршрута при наборе", &TPult::FlashingRouteSetting},
    {"Approach2OffCheckBox", "Второе удаление гаснет при занятости первого", &TPult::Approach2Off},
    {"AutoReturnInterval15CheckBox", "Автовозврат через 15 секунд (иначе 60 секунд)", &TPult::AutoReturnInterval15},
    {"UnusedTrainRouteUnlockCheckBox", "Размыкание неиспольз. части поездн. маршрута", &TPult::UnusedTrainRouteUnlock},
    {"AutoBlockAutoReverseCheckBox", "Разворот автоблокировки при задании маршрута", &TPult::AutoBlockAutoReverse},
    {"NonZRFlashingCheckBox", "Мигание секций без ЗР при искусств. разделке", &TPult::NonZRFlashing},
    {"ShowSwitchesCheckBox", "Контрольные лампы стрелок горят постоянно", &TPult::ShowSwitches},
    {"AutomationReOpenCheckBox", "Открытие сигнала на АД после снятия шунта", &TPult::AutomationReOpen},
    {"CrossingApproachFromTrackCheckBox", "Изв. на переезд с перегона при закрытом входном",
     &TPult::CrossingApproachFromTrack},
}};

// Keeps each of the three colour bytes within 20 to 225, so no channel is fully dark or fully
// bright. For example, 0xFF8000 becomes 0xE18014: FF drops to E1, 80 stays, and 00 rises to 14.
uint32_t ClampPultColor(uint32_t color)
{
    uint32_t out = 0;
    // Visits the bytes at shifts 0, 8 and 16 only. Anything above bit 23 is never copied, so the
    // top byte of the result is zero.
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t channel = std::clamp<uint32_t>((color >> shift) & 0xFFu, 20u, 225u);
        out |= channel << shift;
    }
    return out;
}

}  // namespace hv
