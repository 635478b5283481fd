/*
 * Pairs a shader with the values and textures a surface is drawn with. Drawing code can hold any
 * material as a Material and call setUniforms, which is virtual, so a TextureMaterial also binds
 * its textures. Both types come from create functions that return shared pointers.
 */
#pragma once

#include "framework/shader.h"
#include "framework/texture.h"

#include <glm/glm.hpp>
#include <memory>

// A shader plus the surface values it needs. Drawing code makes the shader current, sets its own
// matrices, then calls setUniforms().
class Material {
public:
    // Public because std::make_shared, used by create, has to reach it.
    Material(std::shared_ptr<Shader> shader, glm::vec3 coefficients, float specularAlpha);
    virtual ~Material() = default;

    static std::shared_ptr<Material> create(std::shared_ptr<Shader> shader, glm::vec3 coefficients,
                                            float specularAlpha);

    // Dereferences without a check, so a material must be built with a non-null shader.
    Shader& getShader() const { return *shader; }
    virtual void setUniforms();

protected:
    // Protected, since TextureMaterial sets its sampler uniforms through the same shader.
    std::shared_ptr<Shader> shader;
    glm::vec3 coefficients;
    float specularAlpha;
};

// Adds a diffuse and a normal texture, which take texture units 0 and 1 while drawing.
class TextureMaterial : public Material {
public:
    TextureMaterial(std::shared_ptr<Shader> shader, glm::vec3 coefficients, float specularAlpha,
                    std::shared_ptr<Texture> diffuseTexture, std::shared_ptr<Texture> normalTexture);
    // The normal texture is a fresh load of "assets/textures/normal_up.dds" for this material alone.
    TextureMaterial(std::shared_ptr<Shader> shader, glm::vec3 coefficients, float specularAlpha,
                    std::shared_ptr<Texture> diffuseTexture);
    ~TextureMaterial() override;

    static std::shared_ptr<TextureMaterial> create(std::shared_ptr<Shader> shader, glm::vec3 coefficients,
                                                   float specularAlpha,
                                                   std::shared_ptr<Texture> diffuseTexture,
                                                   std::shared_ptr<Texture> normalTexture);
    static std::shared_ptr<TextureMaterial> create(std::shared_ptr<Shader> shader, glm::vec3 coefficients,
                                                   float specularAlpha,
                                                   std::shared_ptr<Texture> diffuseTexture);

    // Replaces whatever is bound to units 0 and 1 when the textures are present.
    void setUniforms() override;

private:
    std::shared_ptr<Texture> diffuseTexture;
    std::shared_ptr<Texture> normalTexture;
};
