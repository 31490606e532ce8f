// The short labels of the roles header.
export const presetLabels: Readonly<Record<string, string>> = {
  frugal: 'frugal',
  balanced: 'balanced',
  advisor: 'advisor',
  max_quality: 'max quality',
  offline: 'offline',
  claude_only: 'Claude only',
};

export const claudeModeLabels: Readonly<Record<string, string>> = {
  subscription: 'subscription',
  api_key: 'API key',
  bedrock: 'Bedrock',
  vertex: 'Vertex',
  off: 'off',
};
