// Script commands that answer the local store and the game service:
//   purchase approve | purchase decline   (the confirmation overlay's two buttons)
//   store ready yes|no                    (whether the store can be reached)
//   signin yes|no                         (the outcome of the sign-in attempts that follow)
#include "app/ScriptCommands.h"
#include "components/gameservices/GameServices.h"
#include "components/store/Store.h"
#include "engine/core/Engine.h"

namespace sd::app {

namespace {

bool yesNo(const ScriptLine& l, bool& out) {
    if (l.words.size() != 2 || (l.words[1] != "yes" && l.words[1] != "no")) return false;
    out = l.words[1] == "yes";
    return true;
}

ScriptResult purchase(ScriptContext& ctx, const ScriptLine& l) {
    auto& store = ctx.engine().service<sd::comp::Store>();
    if (l.words.size() != 2 || (l.words[1] != "approve" && l.words[1] != "decline"))
        return ctx.bad("purchase takes approve or decline");
    const bool answered = l.words[1] == "approve" ? store.approve() : store.decline();
    if (!answered) return ctx.bad("no purchase is waiting for an answer");
    return ScriptResult::Ok;
}

ScriptResult storeReady(ScriptContext& ctx, const ScriptLine& l) {
    bool on = false;
    if (l.words.size() != 3 || l.words[1] != "ready" || (l.words[2] != "yes" && l.words[2] != "no"))
        return ctx.bad("store takes ready yes|no");
    on = l.words[2] == "yes";
    ctx.engine().service<sd::comp::Store>().setAvailable(on);
    return ScriptResult::Ok;
}

ScriptResult signIn(ScriptContext& ctx, const ScriptLine& l) {
    bool on = false;
    if (!yesNo(l, on)) return ctx.bad("signin takes yes or no");
    ctx.engine().service<sd::comp::GameServices>().setSignInOutcome(on);
    return ScriptResult::Ok;
}

}  // namespace

SD_SCRIPT_COMMAND(purchase, "purchase", "purchase approve|decline", purchase);
SD_SCRIPT_COMMAND(store, "store", "store ready yes|no", storeReady);
SD_SCRIPT_COMMAND(signin, "signin", "signin yes|no", signIn);

}  // namespace sd::app
