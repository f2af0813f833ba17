varying lowp vec4 v_color;
varying highp vec3 v_texCoord0;
uniform samplerCube u_sampler0;
uniform mediump vec4 _glesTextureEnvColor0;
varying highp vec4 v_texGenObjCoord1;
uniform sampler2D u_sampler1;
uniform mediump vec4 _glesTextureEnvColor1;

void main()
{
    lowp vec4 color = v_color;
	highp vec2 v_texCoord1 = v_texGenObjCoord1.xy / v_texGenObjCoord1.w;
    {
        /* Combiner 0 */
        lowp vec4 texture = textureCube(u_sampler0, v_texCoord0);
        lowp vec4 prev = v_color;
        color = (texture).rgba * (prev).rgba;
    }
    {
        /* Combiner 1 */
        lowp vec4 texture = texture2D(u_sampler1, v_texCoord1);
        lowp vec4 prev = color;
        color = (texture).rgba * (prev).rgba;
    }
    gl_FragColor = color;
}
