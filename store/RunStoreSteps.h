#pragma once

#include <cstddef>
#include <functional>
#include <optional>

#include "monitor/PressProgress.h"
#include "monitor/Report.h"
#include "monitor/Session.h"
#include "store/RunStore.h"
#include "store/StoreServices.h"

namespace tolmi {

// What a monitoring run does with the run store, in the first copy of the program only
// (services.store is set there alone): the run goes into the store as its start ends, its
// stop is recorded, and a run that was never stopped is offered again at the next start.

// At the end of a start: replaces the store's last run by this one, with the before-copies
// of its files within the limits, the window kept painted through `progress` meanwhile.
// Says so once when the run could not be saved.
void KeepRunInStore(Session& session, const Options& options, const Paths& paths,
                    StoreServices& services, PressProgress& progress);

// 内容も比較: at a stop, whether a file whose time did not change differs from the copy
// kept at the start. Empty (time alone decides) when the option is off or the store holds
// no copies of this run; a file without a copy, or that cannot be read now, is judged by
// its time alone.
ContentCheck StoredContentCheck(const Session& session, const Options& options, const Paths& paths,
                                StoreServices& services);

// At a stop: records it in the store, so that the next start asks nothing about this run;
// the window kept painted through `progress` meanwhile.
void MarkRunStopped(Session& session, const Paths& paths, StoreServices& services,
                    PressProgress& progress);

// At load: claims the store and reads it. A store whose owner lock a live copy holds is left
// alone, and this copy works without one, said once. A damaged store is told in one box and
// removed; a run that was never stopped is offered, and on Yes the session goes on as if its
// start had just ended (its listing, its start time, its backup stamps); on No the run and
// its copies go. An open run whose pattern now leads to another host directory is not
// offered: it is discarded, or kept for its own drives with this copy working without the
// store. true when a run was resumed.
// `resumed` is called as soon as the session is the resumed run's, before any further box.
bool OfferToResume(Session& session, const Paths& paths, StoreServices& services,
                   const std::function<void()>& resumed = {});

// What a front end without a window found when it went for the store's open run.
enum class OpenRunTake {
    Taken,         // the session is the open run's, as if its start had just ended
    None,          // the store holds no open run
    InUse,         // a live program holds the store (a command at work, or the window)
    WindowOwned,   // the open run is the window's, and the window is alive
    OtherVersion,  // the store was written by another version of the program
    Damaged,       // the store cannot be read or does not check out; `load` says why
    Elsewhere,     // the run's pattern leads to another directory with these drives
};

// For a front end without a window (tolmi-cli): claims the store and takes its open run,
// asking nothing. A run whose owner is gone, or that was opened in an earlier boot, is
// taken whoever opened it; a live owner's is left alone.
OpenRunTake TakeOpenRun(Session& session, const Paths& paths, StoreServices& services,
                        StoreLoad* load = nullptr);

// For tolmi-cli: the store's last stopped run as the session's, its report formed anew
// from the start snapshot kept and the files as they are now, so that its rows can be
// shown, diffed and undone. Taken, None (no stopped run) or the load's trouble, as above.
OpenRunTake TakeStoppedRun(Session& session, const Paths& paths, StoreServices& services,
                           StoreLoad* load = nullptr);

// The open run the window did not take over asks again at the next press of the button:
// true when it was taken over then.
bool OfferCommandLineRun(Session& session, const Paths& paths, StoreServices& services,
                         const std::function<void()>& resumed = {});

// Before the program ends: waits for the store's background work (the files of the last start
// or stop put on the disk), the window kept painted and saying so meanwhile. A run left open
// whose files could not be put on the disk is told.
void FinishStoreWork(Session& session, const Paths& paths, StoreServices& services);

// 監視を保留して終了: the closing step that follows leaves the run open in the store.
void SuspendRun(Session& session);

}  // namespace tolmi
