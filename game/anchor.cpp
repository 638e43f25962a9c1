// The game library: the behaviours of Stunt Drive.
namespace sd { void gameAnchor() {} }
