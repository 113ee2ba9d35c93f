#pragma once

#include "engine/misc/RefCountedObj.h"

namespace qe {

class CBaseSceneObject;

// A timed change of a scene object, run by the effects list once per frame.
class CBaseEffect : public zq::misc::CRefCountedObj {
public:
    ~CBaseEffect() override;

    // True while the effect runs; the base effect is finished at once.
    virtual bool Update();
    // The object the effect changes (null for none), so that a level can drop the effects of its own
    // objects.
    virtual const CBaseSceneObject* GetTarget() const;
    // Called when the effect is dropped before it finished: it leaves its object as finishing would.
    virtual void End();
};

} // namespace qe
