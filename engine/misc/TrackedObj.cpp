#include "engine/misc/TrackedObj.h"

#include <boost/make_shared.hpp>

#include <new>
#include <utility>

namespace zq::misc {

void CLife::End()
{
    if (m_Ended)
        return;
    m_Ended = true;
    std::vector<boost::weak_ptr<CLife>> pending = std::move(m_Followers);
    m_Followers.clear();
    while (!pending.empty()) {
        const boost::shared_ptr<CLife> life = pending.back().lock();
        pending.pop_back();
        if (!life || life->m_Ended)
            continue;
        life->m_Ended = true;
        // Taken out before this holder of the life lets go of it, so that nothing is left to walk
        // in its destruction.
        std::vector<boost::weak_ptr<CLife>> followers = std::move(life->m_Followers);
        life->m_Followers.clear();
        // Appending a list moves nothing the walk reads: no memory is the one failure, and then the
        // lives not reached stay as they were, an answer no worse than a lost follower's.
        try {
            pending.insert(pending.end(), followers.begin(), followers.end());
        } catch (const std::bad_alloc&) {
            for (const boost::weak_ptr<CLife>& follower : followers) {
                if (const boost::shared_ptr<CLife> next = follower.lock())
                    next->End();
            }
        }
    }
}

void CLife::Lead(const boost::shared_ptr<CLife>& follower)
{
    if (!follower || follower.get() == this)
        return;
    if (m_Ended) {
        follower->End();
        return;
    }
    try {
        if (m_Followers.size() >= m_DropAt) {
            std::size_t kept = 0;
            for (boost::weak_ptr<CLife>& held : m_Followers) {
                if (!held.expired())
                    m_Followers[kept++] = std::move(held);
            }
            m_Followers.resize(kept);
            // Doubling the mark keeps the drops to a constant cost per follower recorded.
            m_DropAt = kept * 2 > 8 ? kept * 2 : 8;
        }
        m_Followers.push_back(follower);
    } catch (const std::bad_alloc&) {
        follower->End();
    }
}

CTrackedObj::~CTrackedObj()
{
    if (m_Life)
        m_Life->End();
}

boost::weak_ptr<CLife> CTrackedObj::GetLife() const
{
    if (!m_Life && !m_LifeEnded)
        m_Life = boost::make_shared<CLife>();
    return m_Life;
}

void CTrackedObj::EndLife()
{
    m_LifeEnded = true;
    if (m_Life)
        m_Life->End();
    m_Life.reset();
}

} // namespace zq::misc
