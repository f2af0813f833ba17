Shader "Trailing" { SubShader { Pass { } } }
// only comments may follow
Pass
