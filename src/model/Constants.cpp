/*
 * Holds the fixed text and lamp tables and the bounds-checked lookups into them. Each public
 * function passes its own table, the caller's number and a "nothing" value to the Entry template,
 * which does the single range check. The tables are constant, so the returned views stay valid for
 * the whole run.
 */
#include "Constants.h"

#include "Signal.h"

// The position in this list is the type number, and SignalClosedLamps is indexed by the same
// number, so both must keep one order. A missing name at the end would still compile and leave an
// empty text.
const std::array<std::string_view, 10> SignalTypeNames = {
    "Входной",
    "Маршрутный",
    "Выходной",
    "Проходной",
    "Предупредительный",
    // Spelt so on purpose: the on-screen texts are kept exactly as they stand.
    "Повторительый",
    "Заградительный",
    "Сигнал прикрытия",
    "Горочный",
    "Маневровый",
};

// A warning signal closes to yellow, a repeater goes dark, every other type shows red.
const std::array<uint32_t, 10> SignalClosedLamps = {
    slRed, slRed, slRed, slRed, slYellow, 0, slRed, slRed, slRed, slRed,
};

const std::array<std::string_view, 2> SwitchPositionMarks = {"[+]", "[—]"};

// Entries 7 and 8 end in a plain hyphen, unlike the position marks above.
const std::array<std::string_view, 67> CellHintTexts = {
    "Приём",
    "Отправление",
    "Фидер 1",
    "Фидер 2",
    "Выключение звонка",
    "Выключение звонка взреза",
    "Потеря контроля стрелки",
    "Автовозврат в [+]",
    "Автовозврат в [-]",
    "ДГА",
    "Топливо",
    "ДГА Пуск",
    "ДГА Стоп",
    "Смена направления",
    "Вспомогательный приём",
    "Вспомогательное отправление",
    "Дача согласия",
    "Пригласительный",
    "Неисправность",
    "Путевое отправление",
    "Получение согласия",
    "Путевое прибытие",
    "Ограждение",
    "Снятие ограждения",
    "Нечётный поездной",
    "Нечётный маневровый",
    "Чётный маневровый",
    "Чётный поездной",
    "Вспомогательное управление",
    "Отмена маршрута",
    "Отмена поездного маршрута",
    "Отмена маршрута со свободного пути",
    "Отмена маневрового маршрута",
    "Искусственное размыкание",
    "Отмена набора",
    "Отмена маршрута",
    "Восстановление набора",
    "Автодействие чётное",
    "Автодействие нечётное",
    "Контроль стрелок",
    "Замыкание стрелок",
    "Размыкание стрелок",
    "Выключение стрелок",
    "Вспомогательный перевод",
    "Резерв НН",
    "Искусственная фиксация прибытия",
    "Отмена согласия",
    "Дача прибытия",
    "Фиксация прибытия",
    "Закрытие переезда",
    "Отправление хозяйственного поезда",
    "Ключ-жезл серии III",
    "Ключ-жезл серии IV",
    "Ключ-жезл серии V",
    "Ключ-жезл серии VI",
    "Ключ-жезл серии VII",
    "Ключ-жезл серии VIII",
    "Ключ-жезл хозяйственного поезда серии III",
    "Ключ-жезл хозяйственного поезда серии IV",
    "Ключ-жезл хозяйственного поезда серии V",
    "Ключ-жезл хозяйственного поезда серии VI",
    "Ключ-жезл хозяйственного поезда серии VII",
    "Ключ-жезл хозяйственного поезда серии VIII",
    "Заградительная сигнализация",
    "Извещение",
    "Отмена извещения",
    "ЧДК",
};

namespace hv {

namespace {
// T is deduced from both the table and the fallback, so the two must match exactly: a plain 0 with
// the lamp table would not compile, hence uint32_t{0} below.
template <class T, size_t N>
T Entry(const std::array<T, N>& table, int index, T none)
{
    // The sign is tested before the cast, as -1 turned into size_t would be a huge number.
    return index >= 0 && static_cast<size_t>(index) < N ? table[static_cast<size_t>(index)] : none;
}
}  // namespace

std::string_view SignalTypeName(int type) { return Entry(SignalTypeNames, type, std::string_view{}); }
// The answer 0 is ambiguous: type 5 has no closing lamp, and type 10 lies outside the table.
uint32_t SignalClosedLampsOf(int type) { return Entry(SignalClosedLamps, type, uint32_t{0}); }
std::string_view SwitchPositionMark(int position) { return Entry(SwitchPositionMarks, position, std::string_view{}); }
// Valid indexes are 0 to 66. Indexes 29 and 35 give the same text, so a text does not identify its
// index.
std::string_view CellHintText(int index) { return Entry(CellHintTexts, index, std::string_view{}); }

}  // namespace hv
