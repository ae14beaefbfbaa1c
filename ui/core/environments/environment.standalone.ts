import type { EnvironmentRecord } from './environment-record';

// Standalone edition: requests go to the local service started by the host.
export const environment: EnvironmentRecord = {
  standalone: true,
  apiUrl: 'https://api.tobaro.app/api',
};
