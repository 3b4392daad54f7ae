// When the display beat and the text caret's blink are due, and whether they go into the frame
// of a change that is drawn anyway (a streamed answer's text) or into a frame of their own.
// While such changes come, whatever is due waits for the next one, so the window draws no frame
// of its own between them; once none has come for `quiet`, the beat and the blink go on alone.
// Times are milliseconds on one clock, given by the caller, so the rule is the same whatever
// drives it.
// Thread rules: one thread.
#pragma once

#include <cstdint>
#include <optional>

namespace vantorel {

class BeatSchedule {
public:
    static constexpr std::int64_t period = 125;
    // How far before its time a due beat or blink is taken with a change, and how long past its
    // time the timer waits for one while none are coming; together less than one period, so
    // the beats keep their order and their rate.
    static constexpr std::int64_t early = 60;
    static constexpr std::int64_t late = 60;
    // How long after a change more are still taken to be coming.
    static constexpr std::int64_t quiet = 4 * period;

    // What is taken at a moment: the beat, a flip of the caret between shown and hidden.
    struct Taken {
        bool beat = false;
        bool caretFlip = false;
    };

    // The beat is wanted (held work, turning indicators): the first one is a period from now.
    void setBeatWanted(bool wanted, std::int64_t now);
    bool beatWanted() const { return m_beatWanted; }
    // A caret blinks every `halfFlash` milliseconds; 0 for none.
    void setCaretBlinking(std::int64_t halfFlash, std::int64_t now);
    // The caret moved or its text changed: it stays shown for a whole half flash from now.
    void restartCaret(std::int64_t now);

    // A change is about to be drawn: what is due soon goes into its frame.
    Taken change(std::int64_t now);
    // The timer came: what goes alone now, which is nothing while changes are coming.
    Taken timer(std::int64_t now);
    // When the timer should come next, if anything is wanted.
    std::optional<std::int64_t> nextTimer() const;

private:
    Taken takeDue(std::int64_t now);
    bool changesComing(std::int64_t now) const {
        return m_lastChange && now - *m_lastChange < quiet;
    }

    bool m_beatWanted = false;
    std::int64_t m_beatDue = 0;
    std::int64_t m_halfFlash = 0;
    std::int64_t m_caretDue = 0;
    std::optional<std::int64_t> m_lastChange;
};

} // namespace vantorel
