// The components library: add-on components the game is written against.
namespace sd { void componentsAnchor() {} }
