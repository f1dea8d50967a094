#include "app/style/ToolbarFlexibleSpace.h"

namespace tallyvane {

ToolbarFlexibleSpace::ToolbarFlexibleSpace(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  setMinimumWidth(0);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

}  // namespace tallyvane
