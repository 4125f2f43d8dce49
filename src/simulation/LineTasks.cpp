/*
 * Carries out orders to a neighbouring station's duty officer as small state machines. Each run
 * first resolves the task's data into a TLineOrder and then acts on the current Step: step 0
 * checks the direction of the stage and either refuses aloud or changes the region, and later
 * steps wait, retry or report. Returning true finishes the task, while false keeps it for another
 * run at the step just set. Nothing but the step and the attempt counter is carried between runs
 * here, so every decision rests on the region's flags as they are at that moment.
 */
#include "LineTasks.h"

#include <string>
#include <string_view>

#include "GameUnit.h"
#include "model/EC.h"
#include "model/PultUnit.h"
#include "model/Region.h"

namespace {

// Passed to SetStep for steps that never look at AttemptCounter. It equals the value that means
// "used up" in the retrying steps, so it must not be given to a step that counts.
constexpr int32_t NoAttempts = -1;

// What a line task acts on, worked out afresh from Data and the panel at every run.
struct TLineOrder {
    TEC* Neighbour = nullptr;   // the post of the neighbour's station
    TEC* Line = nullptr;        // the post whose regions are the tracks of the stage
    TRegion* Region = nullptr;
    bool AuxMode = false;
    std::string LineName;
    std::string OfficerPost;   // how the neighbour addresses the trainee

    // This and the methods below dereference the pointers unchecked, so they may be called only
    // after ReadOrder has returned true.
    int NeighbourId() const { return Neighbour->ID; }
    // The direction of trains from the trainee's station to the neighbour's: odd runs from
    // Station1 to Station2.
    uint32_t DirectionTowards() const { return Neighbour->ID == Line->Station1 ? rgEven : rgOdd; }
    bool Towards() const { return Region->IsDirectionTowards(Neighbour->ID); }
    bool From() const { return Region->IsDirectionFrom(Neighbour->ID); }
    // HasAnyFlag is true if either bit is set, so this holds only when both are clear.
    bool NoDirection() const { return !Region->HasAnyFlag(rgOdd | rgEven); }
    bool TrainOnStage() const { return Region->HasAnyFlag(rgTrainOnStage); }
};

// False when Data names a post or a region the panel does not have: such a task cannot be
// carried out and is finished at once.
bool ReadOrder(const TTask& task, TLineOrder& order)
{
    TPult* pult = &task.GetGame().Pult();
    order.Neighbour = pult->GetEC(task.GetDataIndex(0));
    order.Line = pult->GetEC(task.GetDataIndex(1));
    order.Region = order.Line ? order.Line->GetRegion(task.GetDataIndex(2)) : nullptr;
    // Line needs no test of its own: without it Region has been left null.
    if (!order.Neighbour || !order.Region)
        return false;
    order.AuxMode = task.GetDataIndex(3) == 1;
    // Any value but 1, whatever it is, means the normal mode.
    order.LineName = order.Line->GetNameWithRegion(order.Region->ID);
    // A missing trainee does not stop the order; phrases that address him merely begin with an
    // empty post.
    const TWorker* officer = task.GetGame().GetWorker(0);
    order.OfficerPost = officer ? officer->Post : std::string();
    return true;
}

// The texts shared by several tasks. Each %s is filled from the argument list in order, so
// UsedOppositeWay needs the officer's post first and the line name second.
constexpr std::string_view LineOccupied =
    "Перегон %s показывает занятость. Необходимо использовать вспомогательный режим.";
constexpr std::string_view CannotReverse = "Автоблокировка на перегоне %s не может быть развёрнута";
constexpr std::string_view DirectionChanged = "Направление автоблокировки на перегоне %s изменено.";
constexpr std::string_view DirectionNotChanged = "Смена направления автоблокировки на перегоне %s не прошла.";
constexpr std::string_view NoAssentHeld = "Не имею согласия на отправление поезда на перегон %s.";
constexpr std::string_view UsedOppositeWay = "%s, блокировка на перегоне %s используется во встречном направлении.";

}  // namespace

// --- automatic block reversal ---

bool TReverseAutoblockTask::Execute()
{
    // Step 0 chooses the path, 2 waits for the trainee's consent, 3 waits for his auxiliary
    // button, and 1 reports the outcome of either path.
    TLineOrder order;
    if (!ReadOrder(*this, order))
        return true;
    TRegion& region = *order.Region;
    switch (Step) {
    case 0:
        // The block can be turned towards the trainee only while it stands towards the neighbour;
        // the other two cases below end in a spoken refusal.
        if (order.Towards()) {
            if (order.AuxMode) {
                Say(hv::FillFormat(
                    "%s, нажмите и удерживайте кнопку «Вспомогательный приём», соответствующую перегону %s, "
                    "до прохождения смены направления",
                    {order.OfficerPost, order.LineName}));
                // The auxiliary path skips the occupancy refusal below, as this is the mode that
                // refusal tells the trainee to use.
                SetStep(3, 3, 6, 3);
            } else if (region.IsReverseBlocked(order.NeighbourId(), true)) {
                Say(hv::FillFormat(LineOccupied, {order.LineName}));
                return true;
            } else if (!region.HasAnyFlag(rgConsentRequired) || region.HasAnyFlag(rgAssent)) {
                // Reached when the region needs no consent or the trainee has already given it, so
                // the turn starts without asking him.
                region.StartReverse(order.NeighbourId(), true);
                SetStep(1, 3, 5, NoAttempts);
            } else {
                Say(hv::FillFormat("%s, подтвердите смену направления автоблокировки нажатием кнопки.",
                                   {order.OfficerPost}));
                // Five attempts are allowed for the consent, against three for the auxiliary
                // button above.
                SetStep(2, 2, 2, 5);
            }
            return false;
        }
        if (order.From())
            Say(hv::FillFormat("Автоблокировка на перегоне %s стоит на отправление от меня.", {order.LineName}));
        else
            Say(hv::FillFormat(CannotReverse, {order.LineName}));
        return true;
    case 1:
        // Success is judged by where the block stands now, not by whether a turn was started. A
        // task that ran out of attempts also arrives here and, with the direction unchanged,
        // reports failure.
        Say(hv::FillFormat(order.From() ? DirectionChanged : DirectionNotChanged, {order.LineName}));
        return true;
    case 2:
        // The trainee confirms with his consent button; the neighbour looks again every 2 s.
        if (region.HasAnyFlag(rgAssent)) {
            region.StartReverse(order.NeighbourId(), true);
            SetStep(1, 3, 5, NoAttempts);
        } else {
            // The limit is passed at -1, not at 0: counting down from 5 by one, the looks leave 4,
            // 3, 2, 1, 0 and then -1, so the sixth look without consent gives up.
            DecAttempt();
            if (AttemptCounter == -1)
                SetStep(1, 1, 1, NoAttempts);
            else
                Postpone(2, 2);
        }
        return false;
    case 3:
        // The turn goes through only while the trainee holds his auxiliary button.
        if (region.HasAnyFlag(rgAuxMode) && !region.IsReverseBlocked(order.NeighbourId(), false)) {
            // The second argument is false on the auxiliary path and true on the normal one, for
            // the check and the start alike; the two calls of a path must agree.
            region.StartReverse(order.NeighbourId(), false);
            SetStep(1, 3, 5, NoAttempts);
        } else {
            DecAttempt();
            if (AttemptCounter == -1)
                SetStep(1, 1, 1, NoAttempts);
            else
                Postpone(3, 6);
        }
        return false;
    // An unexpected step, such as one from a damaged file, ends the task instead of leaving it
    // waiting forever.
    default:
        return true;
    }
}

bool TReverseAutoblockQueryTask::Execute()
{
    // The mirror of the task above: here the trainee turns the block and the neighbour only
    // permits it. Normal mode runs through steps 0, 1, 2 and auxiliary mode through 0, 3, 4, 1, 2.
    TLineOrder order;
    if (!ReadOrder(*this, order))
        return true;
    TRegion& region = *order.Region;
    switch (Step) {
    case 0:
        if (order.From()) {
            if (order.AuxMode) {
                Say(hv::FillFormat(
                    "%s, нажмите и удерживайте кнопку «Вспомогательнон отправление», соответствующую перегону "
                    "%s, до прохождения смены направления",
                    {order.OfficerPost, order.LineName}));
                SetStep(3, 3, 6, NoAttempts);
                return false;
            }
            // Where the region requires no consent, the spoken permission is the whole answer: no
            // flag is set, and occupancy is not looked at.
            if (!region.HasAnyFlag(rgConsentRequired)) {
                Say(hv::FillFormat("Разрешаю развернуть автоблокировку на перегоне %s.", {order.LineName}));
                return true;
            }
            if (region.IsReverseBlocked(order.NeighbourId(), true)) {
                Say(hv::FillFormat(LineOccupied, {order.LineName}));
                return true;
            }
            // The consent stays on the region until step 1 runs, which is the time the trainee has
            // to use it.
            region.IncludeFlags(rgAssent);
            SetStep(1, 6, 9, NoAttempts);
            return false;
        }
        if (order.Towards())
            Say(hv::FillFormat("Автоблокировка на перегоне %s стоит на приём ко мне.", {order.LineName}));
        else
            Say(hv::FillFormat(CannotReverse, {order.LineName}));
        return true;
    case 1:
        // A consent the trainee has not used by now lapses.
        if (region.HasAnyFlag(rgAssent))
            region.ExcludeFlags(rgAssent);
        // The pause leaves a turn begun at the last moment some time to finish before step 2 looks
        // at the direction.
        SetStep(2, 2, 4, NoAttempts);
        return false;
    case 2:
        // The test is opposite to the one in TReverseAutoblockTask, since success here means
        // trains run towards the neighbour.
        Say(hv::FillFormat(order.Towards() ? DirectionChanged : DirectionNotChanged, {order.LineName}));
        return true;
    case 3:
        // The neighbour holds his auxiliary button.
        region.IncludeFlags(rgAuxMode);
        SetStep(4, 6, 8, NoAttempts);
        return false;
    case 4:
        // He lets go of it whether or not the block turned, so the auxiliary mode never stays on
        // by itself.
        region.ExcludeFlags(rgAuxMode);
        // Joins the normal path at step 1, so both modes end with the same report.
        SetStep(1, 3, 3, NoAttempts);
        return false;
    default:
        return true;
    }
}

// --- semi-automatic block ---

bool TAssentGivingTask::Execute()
{
    TLineOrder order;
    if (!ReadOrder(*this, order))
        return true;
    switch (Step) {
    case 0:
        // An assent can be given only on a stage with no direction set; once either direction is
        // set, the answer depends on which one it is and whether a train is already there.
        if (order.NoDirection()) {
            order.Region->GiveAssent(order.DirectionTowards());
            SetStep(1, 2, 4, NoAttempts);
            return false;
        }
        if (order.Towards())
            Say(order.TrainOnStage()
                    ? hv::FillFormat("Перегон %s занят поездом, следующим от Вас ко мне.", {order.LineName})
                    : hv::FillFormat("Согласие на отправление поезда ко мне по перегону %s уже дано.",
                                     {order.LineName}));
        else
            Say(order.TrainOnStage()
                    ? hv::FillFormat("Перегон %s занят поездом, следующим от меня к Вам.", {order.LineName})
                    : hv::FillFormat("%s, Вами ранее было дано согласие на отправление поезда от меня к Вам.",
                                     {order.OfficerPost}));
        return true;
    case 1:
        // Reports without looking at the region again; the step exists so that the answer comes
        // after a delay.
        Say(hv::FillFormat("Согласие на отправление поезда на перегон %s дано.", {order.LineName}));
        return true;
    default:
        return true;
    }
}

bool TAssentCancellationTask::Execute()
{
    TLineOrder order;
    if (!ReadOrder(*this, order))
        return true;
    switch (Step) {
    case 0:
        if (order.NoDirection()) {
            Say(hv::FillFormat(NoAssentHeld, {order.LineName}));
            return true;
        }
        if (order.Towards()) {
            // Once a train has left on the assent, it can no longer be taken back.
            if (order.TrainOnStage()) {
                Say(hv::FillFormat("%s, согласие на отправление поезда на перегон %s уже использовано Вами.",
                                   {order.OfficerPost, order.LineName}));
                return true;
            }
            // Passes the same direction that TAssentGivingTask gave the assent for, so the two
            // undo each other.
            order.Region->CancelAssent(order.DirectionTowards());
            SetStep(1, 2, 4, NoAttempts);
            return false;
        }
        // Only the direction from the neighbour is left here, which means the assent is the
        // trainee's and not the neighbour's to cancel.
        Say(order.TrainOnStage()
                ? hv::FillFormat("%s, перегон занят отправленным к Вам поездом!", {order.OfficerPost})
                : hv::FillFormat("%s, мною ранее дано согласие на отправление поезда к Вам.", {order.OfficerPost}));
        return true;
    case 1:
        Say(hv::FillFormat("Согласие на отправление поезда на перегон %s отменено.", {order.LineName}));
        return true;
    default:
        return true;
    }
}

bool TAssentUsingTask::Execute()
{
    TLineOrder order;
    if (!ReadOrder(*this, order))
        return true;
    switch (Step) {
    case 0:
        // The three refusals come in this order: no assent at all, an assent for the opposite way,
        // and one already used. What remains is an unused assent from the trainee.
        if (order.NoDirection()) {
            Say(hv::FillFormat(NoAssentHeld, {order.LineName}));
            return true;
        }
        if (order.Towards()) {
            Say(hv::FillFormat(UsedOppositeWay, {order.OfficerPost, order.LineName}));
            return true;
        }
        if (order.TrainOnStage()) {
            Say(hv::FillFormat("%s, согласие на отправление поезда на перегон %s уже использовано мной.",
                               {order.OfficerPost, order.LineName}));
            return true;
        }
        order.Region->UseAssent(order.NeighbourId());
        SetStep(1, 2, 4, NoAttempts);
        return false;
    case 1:
        Say(hv::FillFormat("Согласие на отправление поезда на перегон %s использовано.", {order.LineName}));
        return true;
    default:
        return true;
    }
}

bool TArrivalGivingTask::Execute()
{
    TLineOrder order;
    if (!ReadOrder(*this, order))
        return true;
    TRegion& region = *order.Region;
    switch (Step) {
    case 0:
        if (order.NoDirection()) {
            Say(hv::FillFormat("Блокировка на перегоне %s показывает свободность перегона.", {order.LineName}));
            return true;
        }
        if (!order.Towards()) {
            Say(hv::FillFormat(UsedOppositeWay, {order.OfficerPost, order.LineName}));
            return true;
        }
        // The direction is known to be towards the neighbour by now, so a missing train means his
        // assent was never used.
        if (!order.TrainOnStage()) {
            // No train was sent: the neighbour takes back the assent he gave instead.
            region.CancelAssent(order.DirectionTowards());
            SetStep(2, 2, 4, NoAttempts);
            return false;
        }
        // Tested only when a train was sent: while the line still shows busy, the arrival cannot
        // be given and the region is left untouched.
        if (region.IsLineBusy()) {
            Say(hv::FillFormat(
                "%s, дача прибытия поезда по перегону %s не проходит. Возможно, Вами открыт выходной сигнал.",
                {order.OfficerPost, order.LineName}));
            return true;
        }
        // Set before GiveArrival so that the region already carries the flag when the arrival is
        // processed.
        region.IncludeFlags(rgArrivalFixed);
        region.GiveArrival(order.DirectionTowards(), order.NeighbourId());
        SetStep(1, 2, 4, NoAttempts);
        return false;
    case 1:
        Say(hv::FillFormat("Блокировка на перегоне %s разомкнута.", {order.LineName}));
        return true;
    // Kept apart from step 1 because here an assent was cancelled and no arrival given, and the
    // trainee must hear which of the two happened.
    case 2:
        Say(hv::FillFormat("%s, мной отменено ранее данное Вам согласие на отправление поезда на перегон %s.",
                           {order.OfficerPost, order.LineName}));
        return true;
    default:
        return true;
    }
}
