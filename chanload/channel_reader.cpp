// Recalling channels and taking their records, a few requests ahead.
#include "chanload/channel_reader.h"

#include <algorithm>

#include "link/commands.h"
#include "link/record_stream.h"
#include "pump/pump.h"

namespace chanload {

namespace {

// Requests sent ahead of the answers: enough that the next request has
// arrived while a record is still coming in, so the answers follow each
// other without a gap.
constexpr std::size_t kAhead = 4;

char digit(int d) { return static_cast<char>('0' + d); }

bool names_channel(const std::string& record, int channel) {
    return record.size() >= 3 && record[1] == digit(channel / 10) && record[2] == digit(channel % 10);
}

}  // namespace

bool ChannelAnswer::other_channel() const { return answered && !names_channel(record, channel); }

namespace {

// One pass over some of the channels (indices into `channels`, in order):
// each recalled and asked for, its answer (or its silence) settled in
// `answers`, and `settled` told of it.  `requested` marks the channels
// asked for so far, in this pass or before: a record naming one of them
// that is not open now comes too late and answers nothing.
void read_pass(PortOutput& out, const std::vector<int>& channels, const std::vector<std::size_t>& pass,
               std::vector<ChannelAnswer>& answers, std::vector<bool>& requested, int timeout_ms,
               const std::function<void(std::size_t)>& settled_one) {
    const std::size_t n = pass.size();
    std::vector<std::uint64_t> request_end(n, 0);   // out.wanted() after each request
    std::size_t sent = 0, settled = 0;
    // When the oldest open request had left the port and was the oldest:
    // its answer is due from then on.
    std::int64_t due_since = -1;
    unsigned rx_seen = 0;
    auto settle_up_to = [&](std::size_t end) {
        while (settled < end) {
            due_since = -1;
            settled_one(pass[settled++]);
        }
    };

    while (settled < n) {
        while (sent < n && sent < settled + kAhead) {
            const std::size_t i = pass[sent];
            const int ch = channels[i];
            answers[i] = ChannelAnswer{};
            answers[i].channel = ch;
            requested[i] = true;
            out.put(r8::cmd::recall(digit(ch / 10), digit(ch % 10)).text());
            out.put(r8::cmd::kStatusRequest.text());
            request_end[sent++] = out.wanted();
        }
        if (out.stalled() || out.port_failed()) break;

        r8::TakenRecord rec;
        const r8::LineTaken taken = r8::take_status_record(rec);
        if (taken == r8::LineTaken::kRecord) {
            std::string text(rec.text);
            // A record naming a later open request means the ones before it
            // went unanswered; one naming a request already settled comes too
            // late (its channel was given up) and answers nothing; one naming
            // no request answers the oldest.
            std::size_t k = settled;
            bool late = false, open = false;
            for (std::size_t j = 0; j < sent; ++j) {
                if (!names_channel(text, channels[pass[j]])) continue;
                if (j >= settled) {
                    k = j;
                    open = true;
                    break;
                }
                late = true;
            }
            for (std::size_t i = 0; !open && !late && i < channels.size(); ++i)
                late = requested[i] && names_channel(text, channels[i]);
            if (late && !open) continue;
            ChannelAnswer& a = answers[pass[k]];
            a.answered = true;
            a.status = rec.status;
            a.record = std::move(text);
            settle_up_to(k + 1);
            continue;
        }
        if (taken == r8::LineTaken::kShortLine) continue;

        out.watch();
        const std::int64_t now = pump::now_ms();
        if (due_since < 0 && out.sent() >= request_end[settled]) due_since = now;
        // Bytes still coming in: the answer is on its way, and the time it
        // may take counts from the last of them.
        if (const unsigned waiting = r8::rx_waiting(); waiting != rx_seen) {
            rx_seen = waiting;
            if (due_since >= 0 && waiting > 0) due_since = now;
        }
        if (due_since >= 0 && now - due_since >= timeout_ms) {
            settle_up_to(settled + 1);
            continue;
        }
        const std::int64_t left = due_since >= 0 ? timeout_ms - (now - due_since) : 10;
        pump::wait(static_cast<int>(std::clamp<std::int64_t>(left, 1, 10)));
    }
    // The port gave up: whatever is still open stays unanswered.
    while (settled < n) settle_up_to(settled + 1);
}

}  // namespace

std::vector<ChannelAnswer> read_channels(PortOutput& out, const std::vector<int>& channels, const ReadOptions& o) {
    const std::size_t n = channels.size();
    std::vector<ChannelAnswer> answers(n);
    std::vector<bool> requested(n, false);
    for (std::size_t i = 0; i < n; ++i) answers[i].channel = channels[i];

    std::vector<std::size_t> pass(n);
    for (std::size_t i = 0; i < n; ++i) pass[i] = i;
    int done = 0;
    // Acknowledgements of what went before are no records.
    r8::rx_flush();
    for (int attempt = 1; !pass.empty(); ++attempt) {
        const bool last = attempt >= std::max(1, o.attempts);
        std::vector<std::size_t> again;
        read_pass(out, channels, pass, answers, requested, o.timeout_ms, [&](std::size_t i) {
            const bool fit = o.usable ? o.usable(answers[i]) : answers[i].answered;
            if (!fit && !last) {
                again.push_back(i);
                return;
            }
            if (o.progress) o.progress(++done);
        });
        if (out.stalled() || out.port_failed()) break;
        pass = std::move(again);
    }
    out.put(r8::cmd::kLeaveMemory.text());
    return answers;
}

}  // namespace chanload
