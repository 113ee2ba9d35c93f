#include "qe/AreaPoint.h"

namespace qe {

CAreaPoint::~CAreaPoint() = default;

} // namespace qe
