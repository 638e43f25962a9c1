// Script commands that listen to the game:
//   sounds                 prints every voice playing: clip, volume, pitch, loop or once, paused
//   record start           keeps the mix from now on (headless)
//   record save FILE.wav   writes the mix kept so far as a WAV (44100 Hz mono)
#include <cstdio>

#include "app/ScriptCommands.h"
#include "engine/audio/RecordingAudioDevice.h"
#include "engine/core/Engine.h"

namespace sd::app {

namespace {

std::string figure(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", double(v));
    return buf;
}

ScriptResult sounds(ScriptContext& ctx, const ScriptLine& l) {
    if (l.words.size() != 1) return ctx.bad("sounds takes nothing");
    for (const VoiceState& v : ctx.engine().audio().voices())
        ctx.print("voice " + v.clip.name + " volume " + figure(v.volume) + " pitch " + figure(v.pitch) +
                  (v.loop ? " loop" : " once") + (v.paused ? " paused" : ""));
    return ScriptResult::Ok;
}

ScriptResult record(ScriptContext& ctx, const ScriptLine& l) {
    auto* device = dynamic_cast<RecordingAudioDevice*>(&ctx.engine().audio());
    const std::string sub = l.words.size() > 1 ? l.words[1] : std::string();
    if (sub == "start" && l.words.size() == 2) {
        if (!device) return ctx.bad("the mix is recorded only headless");
        device->startRecording();
        return ScriptResult::Ok;
    }
    if (sub == "save" && l.words.size() > 2) {
        if (!device || !device->recording()) return ctx.bad("no recording: record start first");
        const std::string file = l.rest(2);
        if (!device->writeRecording(file)) return ctx.bad("cannot write " + file);
        return ScriptResult::Ok;
    }
    return ctx.bad("record takes start or save FILE");
}

}  // namespace

SD_SCRIPT_COMMAND(sounds, "sounds", "sounds", sounds);
SD_SCRIPT_COMMAND(record, "record", "record start | record save FILE.wav", record);

}  // namespace sd::app
