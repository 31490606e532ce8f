import { createContext, useContext } from 'react';
import type { ApiClient } from '../api';

/** The API client for the views; none outside a provider. */
export const ApiContext = createContext<ApiClient | null>(null);
export const GuestApiContext = createContext<ApiClient | null>(null);

export function useApi(): ApiClient | null {
  return useContext(ApiContext);
}

export function useGuestApi(): ApiClient | null {
  return useContext(GuestApiContext);
}
