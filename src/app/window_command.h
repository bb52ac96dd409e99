// What the user can ask of the main window, whatever toolkit draws it. Each
// shell turns its controls' events into these (CommandOf in window_layout.h
// says which control gives which) and hands them to MainWindowModel::Run.
#pragma once

enum class Command {
  AddFiles,
  AddFolder,
  RemoveSelected,
  ClearList,
  MoveUp,
  MoveDown,
  MoveTop,
  MoveBottom,
  Options,
  Convert,
};
