#include "KestrovaApp/controls/BeatSchedule.h"

#include <algorithm>

namespace vantorel {

namespace {

bool dueSoon(std::int64_t due, std::int64_t now) {
    return now >= due - BeatSchedule::early;
}

// The next time after one taken: a period on, or a period from now when it is far behind (a
// busy main thread), so a late one does not bring a burst after it.
std::int64_t following(std::int64_t due, std::int64_t interval, std::int64_t now) {
    return now - due > interval ? now + interval : due + interval;
}

} // namespace

void BeatSchedule::setBeatWanted(bool wanted, std::int64_t now) {
    if (wanted && !m_beatWanted) {
        m_beatDue = now + period;
    }
    m_beatWanted = wanted;
}

void BeatSchedule::setCaretBlinking(std::int64_t halfFlash, std::int64_t now) {
    if (halfFlash > 0 && m_halfFlash == 0) {
        m_caretDue = now + halfFlash;
    }
    m_halfFlash = std::max<std::int64_t>(0, halfFlash);
}

void BeatSchedule::restartCaret(std::int64_t now) {
    m_caretDue = now + m_halfFlash;
}

BeatSchedule::Taken BeatSchedule::change(std::int64_t now) {
    m_lastChange = now;
    return takeDue(now);
}

BeatSchedule::Taken BeatSchedule::timer(std::int64_t now) {
    return changesComing(now) ? Taken{} : takeDue(now);
}

std::optional<std::int64_t> BeatSchedule::nextTimer() const {
    std::optional<std::int64_t> due;
    if (m_beatWanted) {
        due = m_beatDue;
    }
    if (m_halfFlash > 0) {
        due = due ? std::min(*due, m_caretDue) : m_caretDue;
    }
    if (!due) {
        return std::nullopt;
    }
    // While changes come, the timer only has to notice that they stopped.
    const std::int64_t alone = *due + late;
    return m_lastChange ? std::max(alone, *m_lastChange + quiet) : alone;
}

BeatSchedule::Taken BeatSchedule::takeDue(std::int64_t now) {
    Taken taken;
    if (m_beatWanted && dueSoon(m_beatDue, now)) {
        taken.beat = true;
        m_beatDue = following(m_beatDue, period, now);
    }
    if (m_halfFlash > 0 && dueSoon(m_caretDue, now)) {
        taken.caretFlip = true;
        m_caretDue = following(m_caretDue, m_halfFlash, now);
    }
    return taken;
}

} // namespace vantorel
