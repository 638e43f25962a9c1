// Keeps sd_window a valid library while the windowed back ends are being written.
namespace sd { void windowStubAnchor() {} }
