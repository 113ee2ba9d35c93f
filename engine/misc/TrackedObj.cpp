#include "engine/misc/TrackedObj.h"

#include <boost/make_shared.hpp>

namespace zq::misc {

boost::weak_ptr<const void> CTrackedObj::GetLife() const
{
    if (!m_Life && !m_LifeEnded)
        m_Life = boost::make_shared<char>(0);
    return m_Life;
}

void CTrackedObj::EndLife()
{
    m_LifeEnded = true;
    m_Life.reset();
}

} // namespace zq::misc
