#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

class TPult;
class TRoute;

// The rows of the reference windows: the signalling devices window's object lists, the route
// table and the seal register. The windows show them as they come.
namespace hv {

// The order of a sorted list: letter case aside (Latin and Cyrillic, "ё" just after "е"), then
// byte order, so that names differing only in case keep one fixed order.
bool ListBoxLess(std::string_view a, std::string_view b);
void SortListBoxRows(std::vector<std::string>& rows);

// The three kinds of the devices window, in the order of its radio group.
enum TDevicesKind : int { dkSignals = 0, dkSwitches = 1, dkSections = 2 };
// Sorted names: station signals that have a Matrix, every switch, or every section the panel
// lists; a name held twice appears twice.
std::vector<std::string> DevicesObjectNames(const TPult& pult, int kind);

// Sorted names of the station's signals that have routes.
std::vector<std::string> RouteTableSignalNames(const TPult& pult);
// The route names of the first signal of that name, in route order; the row is the route's index.
std::vector<std::string> RouteTableRouteNames(const TPult& pult, std::string_view signalName);
// nullptr when the signal or the row names nothing.
const TRoute* RouteTableRoute(const TPult& pult, std::string_view signalName, int row);

// The seal register: one sorted row for each distinct button under a register cap (its hint
// with each line break made a tab, a tab, the seal text) and the two totals, which count every
// such cell.
struct TSealRegister {
    std::vector<std::string> Rows;
    int Total = 0;
    int Sealed = 0;
};
TSealRegister ReadSealRegister(const TPult& pult);
// The text a row is drawn with: its running number (index + 1), a tab, the row.
std::string SealRowText(int index, std::string_view row);
// The tab stops of a drawn row, in pixels from its left edge; past the last one the stops go on
// at the distance of the last two.
constexpr std::array<int, 3> SealTabStops{40, 320, 616};
// The first stop right of x.
int NextSealTabStop(int x);

}  // namespace hv
