// Script commands that drive the simulated ad networks and the ad on screen:
//   ads ready LIST NETWORK yes|no   (LIST: banner, interstitial, rewarded)
//   ads close | ads watch | ads skip
#include "app/ScriptCommands.h"
#include "components/ads/AdMediation.h"
#include "engine/core/Engine.h"

namespace sd::app {

namespace {

ScriptResult ads(ScriptContext& ctx, const ScriptLine& l) {
    auto& mediation = ctx.engine().service<sd::ads::AdMediation>();
    const std::string sub = l.words.size() > 1 ? l.words[1] : std::string();
    if (sub == "ready") {
        sd::ads::AdKind kind;
        if (l.words.size() != 5 || !sd::ads::parseAdKind(l.words[2], kind) ||
            (l.words[4] != "yes" && l.words[4] != "no"))
            return ctx.bad("ads ready takes banner|interstitial|rewarded NETWORK yes|no");
        if (!mediation.setReady(kind, l.words[3], l.words[4] == "yes"))
            return ctx.bad("the " + l.words[2] + " list has no network '" + l.words[3] + "'");
        return ScriptResult::Ok;
    }
    if (l.words.size() != 2) return ctx.bad("ads takes ready, close, watch or skip");
    if (sub == "close") {
        if (!mediation.close()) return ctx.bad("no ad is on screen");
    } else if (sub == "watch") {
        if (!mediation.watchToEnd()) return ctx.bad("no rewarded video is on screen");
    } else if (sub == "skip") {
        if (!mediation.closeEarly()) return ctx.bad("no rewarded video is on screen");
    } else {
        return ctx.bad("ads takes ready, close, watch or skip");
    }
    return ScriptResult::Ok;
}

}  // namespace

SD_SCRIPT_COMMAND(ads, "ads", "ads ready LIST NETWORK yes|no | ads close | ads watch | ads skip", ads);

}  // namespace sd::app
