#include "engine/misc/TrackedObj.h"

#include <boost/make_shared.hpp>

namespace zq::misc {

boost::weak_ptr<const void> CTrackedObj::GetLife() const
{
    if (!m_Life)
        m_Life = boost::make_shared<char>(0);
    return m_Life;
}

} // namespace zq::misc
