"""The course builder: design data (content/design/) turned into scene objects by tools/gen-gameplay."""
