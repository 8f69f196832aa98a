# Judges every "B1 Latency" the receiving mixer peer printed against the lag heard in the stretch
# of the received audio that was playing when it printed it: never the lag of another stretch.
#
#   awk -f readings-by-stretch.awk -v s=SENDER_START -v r=RECEIVER_START [-v VAR=VALUE...] \
#       STRETCHES RECEIVER_LOG
#
# STRETCHES is what `compare --stretches` printed ("segment START LENGTH SENT_AT ..." in frames);
# RECEIVER_LOG the peer's status lines ("T s: B1 Latency MS ms, ..."). s and r are the two peers'
# "clock start" lines: a stretch that starts at frame START of the received file and at SENT_AT of
# the sent file plays START - SENT_AT - (s - r) * rate frames after the sender's host played it.
#
# A reading at T (the receiver's seconds, which are its file's) is judged against the stretch that
# holds the frame T * rate - 1: the peer prints it after the block that took its file to T (or up to
# a block beyond), so that frame is the last one played when the figure was read, and a stretch
# that begins at T * rate has not played yet:
# - What plays is never later than the read-out says, within a block and `slack` ms: the lag heard
#   at most the reading + block + slack (the read-out stops at `ceiling` ms: a reading there only
#   says "that much or more").
# - A stretch that has played for `whole` seconds by then is shown at its lag: the reading within
#   a block and `slack` ms of it either way.
# - A younger one (a route heard in pieces, each stretch at a lag of its own) is shown no later
#   than the lags heard in the `recent` seconds before it, that of the stretch before it and that
#   of the last one before it that played `hold` seconds (a shorter one that played earlier never
#   moved the figure), within a block and `slack` ms, so that the figure stays a lag heard.
# A reading while nothing plays (in a gap) is counted, not judged. Only readings from `from` to
# `until` seconds count (-1: from 2 s after the first stretch's start; to the end).
# Exits 1 when no reading was judged or one was wrong, printing each wrong one.
BEGIN {
    if (rate == "") rate = 48000
    if (block == "") block = 512
    if (slack == "") slack = 3
    if (whole == "") whole = 2.5
    if (recent == "") recent = 3
    if (hold == "") hold = 1
    if (ceiling == "") ceiling = 1000
    if (from == "") from = -1
    if (until == "") until = -1
    offset = (s - r) * rate
    allowed = block + slack * rate / 1000
}
FNR == 1 { file++ }
file == 1 && /^segment / { n++; start[n] = $2; length_[n] = $3; lag[n] = $2 - $4 - offset }
file == 2 && /^[0-9.]+ s: B1 Latency / {
    t = $1 + 0
    ms = $0; sub(/^[0-9.]+ s: B1 Latency /, "", ms); sub(/ ms.*/, "", ms); ms += 0
    first = n > 0 ? start[1] / rate + 2 : 0
    if (t < (from >= 0 ? from : first) || (until >= 0 && t > until)) next
    own = 0
    played = t * rate - 1
    for (i = 1; i <= n; i++)
        if (start[i] <= played && played < start[i] + length_[i]) own = i
    if (own == 0) { gaps++; next }
    reported = ms * rate / 1000
    heard = lag[own]
    atCeiling = ms >= ceiling - 0.05
    checked++
    why = ""
    if (heard - reported > allowed && !atCeiling)
        why = "plays later than it shows"
    else if (start[own] / rate <= t - whole) {
        if (reported - heard > allowed && !(atCeiling && heard >= reported))
            why = "shows more than the lag heard"
    } else {
        # The figure moves a second after the lag heard: a young stretch may still show the
        # stretch before it, or the last one long enough to have moved it, however long the
        # gap between them.
        highest = heard
        if (own > 1 && lag[own - 1] > highest) highest = lag[own - 1]
        for (i = own - 1; i >= 1; i--)
            if (length_[i] >= hold * rate) {
                if (lag[i] > highest) highest = lag[i]
                break
            }
        for (i = 1; i <= n; i++)
            if (start[i] / rate <= t && (start[i] + length_[i]) / rate >= t - recent && lag[i] > highest)
                highest = lag[i]
        if (reported - highest > allowed && !atCeiling)
            why = "shows more than any lag heard in the seconds before"
    }
    if (atCeiling) ceilings++
    if (why != "") {
        printf "at %.1f s the receiver shows %.1f ms, the stretch playing (%d, from %.2f s) %.1f ms: %s\n",
            t, ms, own, start[own] / rate, heard * 1000 / rate, why
        wrong++
    }
}
END {
    printf "%d readings judged against their own stretches, %d wrong, %d in gaps, %d at the read-out's ceiling\n",
        checked, wrong, gaps, ceilings
    exit checked > 0 && wrong == 0 ? 0 : 1
}
