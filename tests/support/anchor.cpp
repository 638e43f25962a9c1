// Keeps the support library non-empty.
namespace sd::test { void supportAnchor() {} }
