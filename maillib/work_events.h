#pragma once
// Progress and status events of the network components. Work is counted in
// bytes from the outermost BeginWork of a direction to its EndWork; a
// component with a work target reports to it instead (an I/O handler reports
// through the connection that owns it).

#include <cstdint>
#include <functional>
#include <string>

namespace zora {

enum TIdWorkMode { wmRead, wmWrite };
enum TIdStatus { hsResolving, hsConnecting, hsConnected, hsDisconnecting, hsDisconnected, hsStatusText };

class TIdComponent {
public:
    TIdComponent() = default;
    TIdComponent(const TIdComponent&) = delete;
    TIdComponent& operator=(const TIdComponent&) = delete;
    virtual ~TIdComponent() = default;

    std::function<void(TIdWorkMode, std::int64_t workCountMax)> OnWorkBegin;
    // workCount: bytes since OnWorkBegin.
    std::function<void(TIdWorkMode, std::int64_t workCount)> OnWork;
    std::function<void(TIdWorkMode)> OnWorkEnd;
    std::function<void(TIdStatus, const std::string& text)> OnStatus;

    void BeginWork(TIdWorkMode mode, std::int64_t countMax = 0);
    void DoWork(TIdWorkMode mode, std::int64_t count);
    void EndWork(TIdWorkMode mode);
    void DoStatus(TIdStatus status, const std::string& text = std::string());

    void SetWorkTarget(TIdComponent* target) { workTarget_ = target; }

private:
    struct WorkInfo {
        int level = 0;
        std::int64_t count = 0;
    };
    WorkInfo work_[2];
    TIdComponent* workTarget_ = nullptr;
};

// BeginWork for the life of the scope.
class WorkScope {
public:
    WorkScope(TIdComponent& owner, TIdWorkMode mode, std::int64_t countMax = 0) : owner_(owner), mode_(mode) {
        owner_.BeginWork(mode_, countMax);
    }
    WorkScope(const WorkScope&) = delete;
    WorkScope& operator=(const WorkScope&) = delete;
    ~WorkScope() { owner_.EndWork(mode_); }

private:
    TIdComponent& owner_;
    TIdWorkMode mode_;
};

} // namespace zora
