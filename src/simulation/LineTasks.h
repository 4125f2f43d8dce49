#pragma once

#include "TaskListUnit.h"

// The orders given to the duty officer of a neighbouring station about the block of the stage
// between the two stations. Data holds four lines: the neighbour's post, the line post, the
// region's index among the line post's regions, and "1" for the auxiliary mode or "0". Each run
// works out its objects afresh from Data and the panel. A task whose data names no post or region
// of the panel finishes at once without a word, so its subscriber is freed.

// tkReverseAutoblock: the neighbour turns the automatic block so that trains run from him to the trainee.
class TReverseAutoblockTask final : public TTask {
public:
    using TTask::TTask;
    bool Execute() override;
};

// tkReverseAutoblockQuery: the neighbour consents to the block being turned towards him.
class TReverseAutoblockQueryTask final : public TTask {
public:
    using TTask::TTask;
    bool Execute() override;
};

// tkAssentGiving: the neighbour gives an assent for a train from the trainee to him.
class TAssentGivingTask final : public TTask {
public:
    using TTask::TTask;
    bool Execute() override;
};

// tkAssentCancellation: the neighbour takes that assent back.
class TAssentCancellationTask final : public TTask {
public:
    using TTask::TTask;
    bool Execute() override;
};

// tkAssentUsing: the neighbour uses the trainee's assent and sends a train.
class TAssentUsingTask final : public TTask {
public:
    using TTask::TTask;
    bool Execute() override;
};

// tkArrivalGiving: the neighbour gives the arrival of the train the trainee sent.
class TArrivalGivingTask final : public TTask {
public:
    using TTask::TTask;
    bool Execute() override;
};
