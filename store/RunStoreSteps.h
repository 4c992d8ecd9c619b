#pragma once

#include <cstddef>
#include <functional>
#include <optional>

#include "monitor/PressProgress.h"
#include "monitor/Report.h"
#include "monitor/Services.h"
#include "monitor/Session.h"

namespace tolmi {

// What a monitoring run does with the run store, in the first copy of the program only
// (services.store is set there alone): the run goes into the store as its start ends, its
// stop is recorded, and a run that was never stopped is offered again at the next start.

// At the end of a start: replaces the store's last run by this one, with the before-copies
// of its files within the limits, the window kept painted through `progress` meanwhile.
// Says so once when the run could not be saved.
void KeepRunInStore(Session& session, const Options& options, const Paths& paths,
                    Services& services, PressProgress& progress);

// 内容も比較: at a stop, whether a file whose time did not change differs from the copy
// kept at the start. Empty (time alone decides) when the option is off or the store holds
// no copies of this run; a file without a copy, or that cannot be read now, is judged by
// its time alone.
ContentCheck StoredContentCheck(const Session& session, const Options& options, const Paths& paths,
                                Services& services);

// At a stop: records it in the store, so that the next start asks nothing about this run;
// the window kept painted through `progress` meanwhile.
void MarkRunStopped(Session& session, const Paths& paths, Services& services,
                    PressProgress& progress);

// At load: claims the store and reads it. A store whose owner lock a live copy holds is left
// alone, and this copy works without one, said once. A damaged store is told in one box and
// removed; a run that was never stopped is offered, and on Yes the session goes on as if its
// start had just ended (its listing, its start time, its backup stamps); on No the run and
// its copies go. An open run whose pattern now leads to another host directory is not
// offered: it is discarded, or kept for its own drives with this copy working without the
// store. true when a run was resumed.
// `resumed` is called as soon as the session is the resumed run's, before any further box.
bool OfferToResume(Session& session, const Paths& paths, Services& services,
                   const std::function<void()>& resumed = {});

// Before the program ends: waits for the store's background work (the files of the last start
// or stop put on the disk), the window kept painted and saying so meanwhile. A run left open
// whose files could not be put on the disk is told.
void FinishStoreWork(Session& session, const Paths& paths, Services& services);

// 監視を保留して終了: the closing step that follows leaves the run open in the store.
void SuspendRun(Session& session);

}  // namespace tolmi
