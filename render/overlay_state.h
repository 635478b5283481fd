#pragma once

#include "render/renderer_settings.h"

#include <GL/glew.h>

// Flat drawing over the picture (text, HUD, minimap, blur, composition, screens): no depth test and
// no depth writes, so overlapping glyph quads never cut into each other; always filled and never
// culled, so wireframe, culling and the debug views touch the 3-D scene only. The state found is
// given back when the guard goes.
class OverlayState {
public:
    OverlayState() {
        depthTest = glIsEnabled(GL_DEPTH_TEST);
        cullFace = glIsEnabled(GL_CULL_FACE);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        glGetIntegerv(GL_POLYGON_MODE, polygonMode);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    ~OverlayState() {
        setEnabled(GL_DEPTH_TEST, depthTest);
        setEnabled(GL_CULL_FACE, cullFace);
        glDepthMask(depthMask);
        glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(polygonMode[0]));
    }
    OverlayState(const OverlayState&) = delete;
    OverlayState& operator=(const OverlayState&) = delete;

private:
    static void setEnabled(GLenum capability, GLboolean on) {
        if (on == GL_TRUE) {
            glEnable(capability);
        } else {
            glDisable(capability);
        }
    }

    GLboolean depthTest = GL_TRUE;
    GLboolean cullFace = GL_FALSE;
    GLboolean depthMask = GL_TRUE;
    GLint polygonMode[2] = {GL_FILL, GL_FILL};
};

// The 3-D scene's switches from the settings, set right before the scene pass.
inline void applySceneState(const RendererSettings& settings) {
    if (settings.depthTest) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(GL_TRUE);
    if (settings.backfaceCulling) {
        glEnable(GL_CULL_FACE);
    } else {
        glDisable(GL_CULL_FACE);
    }
    glPolygonMode(GL_FRONT_AND_BACK, settings.wireframe ? GL_LINE : GL_FILL);
    // The flames leave blending on: the rock is drawn without it whatever came before, so the
    // driver's code for it is the one built before play.
    glDisable(GL_BLEND);
}
