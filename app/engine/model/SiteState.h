// SiteState: the bit-flag states of a web site, tested with masks.
#pragma once

enum SiteState : long {
    kStateIdle = 0,
    kStateStarting = 1,
    kStateMapping = 2,
    kStatePaused = 4,
    kStateSessionDone = 8,
    kStateSiteDone = 16,
    kStateReading = 32,
    kStateLoaded = 64,
    kStateUnloaded = 128,
    kStateError = 32768,
};

// Site Done or Unloaded: skipped when resuming.
inline constexpr long kStateMaskFinished = kStateSiteDone | kStateUnloaded;
// A worker in one of these states has finished its run.
inline constexpr long kStateMaskThreadEnded =
    kStatePaused | kStateSessionDone | kStateSiteDone | kStateUnloaded | kStateError;
// A site that can still be started or resumed (Idle counts too).
inline constexpr long kStateMaskResumable =
    kStateStarting | kStatePaused | kStateSessionDone | kStateError;
// A site whose run has ended, for this session or for good: when every site
// is in it, the crawl is over.
inline constexpr long kStateMaskRunEnded =
    kStateSessionDone | kStateSiteDone | kStateUnloaded | kStateError;
// A site with nothing left to do: an automatic reset starts it afresh.
inline constexpr long kStateMaskComplete = kStateSiteDone | kStateUnloaded | kStateError;
// A site that stopped without being paused: a wait for pausing is over.
inline constexpr long kStateMaskSettled = kStateSessionDone | kStateSiteDone | kStateUnloaded;
