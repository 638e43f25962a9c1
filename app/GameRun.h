#pragma once
// One run of the game: headless (a script, or the demo) or in a window.
#include <functional>
#include <memory>

#include "app/Options.h"
#include "engine/core/Engine.h"
#include "engine/platform/Presenter.h"

namespace sd::app {

// The scene the program opens with.
inline constexpr const char* kFirstScene = "Splash";
// The exit status when another game already plays on the same save.
inline constexpr int kSaveInUseStatus = 3;

using PresenterFactory = std::function<std::unique_ptr<Presenter>(Engine&, const WindowOptions&)>;
// Shows a windowed player a message that would otherwise only reach standard error.
using ErrorDialog = std::function<void(const std::string& message)>;

// The save store's directory for these options (empty: none, the store lives in memory).
std::filesystem::path dataDirOf(const Options& options);

// Makes the engine for these options (content, save store location, log echo), with the keyboard
// and gamepad control of the interface; `storeInMemory` keeps the save store off the disk.
std::unique_ptr<Engine> makeEngine(const Options& options, bool storeInMemory = false);

// The window the options and the player's settings ask for: the remembered size, place and mode,
// unless the command line says otherwise (a screenshot run opens at the design size).
WindowOptions windowOptions(const Options& options, const Engine& engine);

// Runs the game as the options say; returns the process exit status. `makePresenter` opens a
// window (null: headless only).
int runGame(const Options& options, const PresenterFactory& makePresenter, const ErrorDialog& showError = {});

// The windowed loop: events, frame, draw, until the window closes or the game quits.
int runWindowed(Engine& engine, Presenter& presenter);

// Headless without a script: runs `seconds` of frames, printing a progress line now and then.
int runHeadlessDemo(Engine& engine, const Options& options);

}  // namespace sd::app
