/*
 * Counts the bytes of nested work for each direction and raises the progress events. With a work
 * target set, the three work calls go there and the local counters stay untouched.
 */
#include "maillib/work_events.h"

namespace zora {

void TIdComponent::BeginWork(TIdWorkMode mode, std::int64_t countMax) {
    if (workTarget_ != nullptr) return workTarget_->BeginWork(mode, countMax);
    WorkInfo& info = work_[mode];
    // Only the outermost call resets the count and raises the event; a nested call's countMax is
    // dropped.
    if (info.level++ == 0) {
        info.count = 0;
        if (OnWorkBegin) OnWorkBegin(mode, countMax);
    }
}

void TIdComponent::DoWork(TIdWorkMode mode, std::int64_t count) {
    if (workTarget_ != nullptr) return workTarget_->DoWork(mode, count);
    WorkInfo& info = work_[mode];
    // Bytes reported outside a BeginWork and EndWork pair are not counted.
    if (info.level == 0) return;
    info.count += count;
    if (OnWork) OnWork(mode, info.count);
}

void TIdComponent::EndWork(TIdWorkMode mode) {
    if (workTarget_ != nullptr) return workTarget_->EndWork(mode);
    WorkInfo& info = work_[mode];
    if (info.level == 0) return;
    if (--info.level == 0 && OnWorkEnd) OnWorkEnd(mode);
}

void TIdComponent::DoStatus(TIdStatus status, const std::string& text) {
    // Status events are raised here even when a work target is set.
    if (OnStatus) OnStatus(status, text);
}

} // namespace zora
