#pragma once
// The engine reports every observable effect to one observer (the driver's
// recorder). Without an observer the reports go nowhere.
#include <string>
#include <vector>

namespace eng {

class EngineObserver {
public:
    virtual ~EngineObserver() = default;
    virtual void sceneRun(const std::string& /*name*/) {}
    virtual void sceneReplace(const std::string& /*name*/, float /*fade*/) {}
    virtual void scenePush(const std::string& /*name*/) {}
    virtual void scenePop() {}
    virtual void sceneChanged() {}  // after any of the four took effect
    virtual void soundPlay(const std::string& /*file*/, bool /*loop*/, float /*volume*/, int /*id*/) {}
    virtual void soundStop(int /*id*/) {}
    virtual void soundStopAll() {}
    virtual void soundPauseAll() {}
    virtual void soundResumeAll() {}
    virtual void soundPause(int /*id*/) {}
    virtual void soundResume(int /*id*/) {}
    // A Java call: method, numeric arguments, the answer text when the
    // method returns one (`returnsText`), and whether it was skipped (no
    // Java side or no such method).
    virtual void javaCall(const std::string& /*cls*/, const std::string& /*method*/,
                          const std::vector<long long>& /*args*/, bool /*returnsText*/,
                          const std::string& /*answer*/, bool /*skipped*/) {}
    virtual void storeInt(const std::string& /*key*/, int /*value*/) {}
    virtual void storeBool(const std::string& /*key*/, bool /*value*/) {}
    // A store that did not reach the settings file (`value` 0 or 1 for a bool).
    virtual void storeUnsaved(const std::string& /*key*/, bool /*isBool*/, int /*value*/) {}
    virtual void urlOpened(const std::string& /*url*/) {}
    virtual void log(int /*priority*/, const std::string& /*tag*/, const std::string& /*text*/) {}
    virtual void ended() {}
};

void setObserver(EngineObserver* o);
EngineObserver* observer();  // never null (a silent one when none is set)

}  // namespace eng
