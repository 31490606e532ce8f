// Where the Supervisor's API lives. Apart from the schemas so that the page's first
// paint, which needs these but no record, does not wait for zod and the records.

export const API_BASE_PATH = '/api/v1';
export const EVENT_STREAM_PATH = '/api/v1/events';
export const WS_SUBPROTOCOL = 'pelkrow.v1';
export const WS_TOKEN_PROTOCOL_PREFIX = 'pelkrow-token.';
