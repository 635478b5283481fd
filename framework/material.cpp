/*
 * Sends a material's surface values to its shader and, for textured materials, binds the two
 * textures. The base setUniforms handles the values common to both types, and the derived one
 * calls it before adding the textures. Shaders and textures are held through shared pointers, so
 * several materials can use the same one.
 */
#include "framework/material.h"

#include <utility>

// The parameters hide the members of the same name, so the moves inside the parentheses take from
// the arguments.
Material::Material(std::shared_ptr<Shader> shader, glm::vec3 coefficients, float specularAlpha)
    : shader(std::move(shader)), coefficients(coefficients), specularAlpha(specularAlpha) {}

std::shared_ptr<Material> Material::create(std::shared_ptr<Shader> shader, glm::vec3 coefficients,
                                           float specularAlpha) {
    return std::make_shared<Material>(std::move(shader), coefficients, specularAlpha);
}

void Material::setUniforms() {
    shader->setUniform("materialCoefficients", coefficients);
    shader->setUniform("specularAlpha", specularAlpha);
}

TextureMaterial::TextureMaterial(std::shared_ptr<Shader> shader, glm::vec3 coefficients, float specularAlpha,
                                 std::shared_ptr<Texture> diffuseTexture,
                                 std::shared_ptr<Texture> normalTexture)
    : Material(std::move(shader), coefficients, specularAlpha), diffuseTexture(std::move(diffuseTexture)),
      normalTexture(std::move(normalTexture)) {}

// Delegates to the full constructor, so both ways of building a material end with the same members
// set.
TextureMaterial::TextureMaterial(std::shared_ptr<Shader> shader, glm::vec3 coefficients, float specularAlpha,
                                 std::shared_ptr<Texture> diffuseTexture)
    : TextureMaterial(std::move(shader), coefficients, specularAlpha, std::move(diffuseTexture),
                      Texture::create("assets/textures/normal_up.dds")) {}

TextureMaterial::~TextureMaterial() {
    // Normal texture first, then the diffuse one; the base part lets go of the shader last.
    normalTexture.reset();
    // Each reset gives up only this material's share; a texture held elsewhere lives on.
    diffuseTexture.reset();
}

std::shared_ptr<TextureMaterial> TextureMaterial::create(std::shared_ptr<Shader> shader,
                                                         glm::vec3 coefficients, float specularAlpha,
                                                         std::shared_ptr<Texture> diffuseTexture,
                                                         std::shared_ptr<Texture> normalTexture) {
    return std::make_shared<TextureMaterial>(std::move(shader), coefficients, specularAlpha,
                                             std::move(diffuseTexture), std::move(normalTexture));
}

std::shared_ptr<TextureMaterial> TextureMaterial::create(std::shared_ptr<Shader> shader,
                                                         glm::vec3 coefficients, float specularAlpha,
                                                         std::shared_ptr<Texture> diffuseTexture) {
    return std::make_shared<TextureMaterial>(std::move(shader), coefficients, specularAlpha,
                                             std::move(diffuseTexture));
}

void TextureMaterial::setUniforms() {
    // The base part uploads the coefficients and specularAlpha, which an override would otherwise
    // leave unset.
    Material::setUniforms();
    // The sampler units are set even for an empty texture, whose bind does nothing.
    if (diffuseTexture) {
        // The unit given to bind and the number in the sampler uniform must agree: 0 for diffuse,
        // 1 for normal. A null pointer skips the bind but still sets the sampler.
        diffuseTexture->bind(0);
    }
    shader->setUniform("diffuseTexture", 0);
    if (normalTexture) {
        normalTexture->bind(1);
    }
    shader->setUniform("normalTexture", 1);
}
