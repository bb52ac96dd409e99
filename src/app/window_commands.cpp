/*
 * Maps each button's identifier to one call and does nothing for the others. It holds no state and
 * tests no busy flag: list edits go straight through, and StartConversion makes its own check.
 */
#include "app/input_list.h"
#include "app/window.h"
#include "app/window_layout.h"

void RouteCommand(int controlId) {
  switch (controlId) {
    case IDC_ADD_FILES: OnAddFiles(); break;
    case IDC_ADD_FOLDER: OnAddFolder(); break;
    case IDC_REMOVE_SELECTED: RemoveSelection(); break;
    case IDC_CLEAR_LIST: ClearList(); break;
    case IDC_MOVE_UP: MoveSelection(MoveKind::Up); break;
    case IDC_MOVE_DOWN: MoveSelection(MoveKind::Down); break;
    case IDC_MOVE_TOP: MoveSelection(MoveKind::Top); break;
    case IDC_MOVE_BOTTOM: MoveSelection(MoveKind::Bottom); break;
    case IDC_CONVERT: StartConversion(); break;
    default: break;  // the check box, the label, the name box and anything else
  }
}
